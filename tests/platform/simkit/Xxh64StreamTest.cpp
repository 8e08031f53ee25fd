#include "platform/simkit/Xxh64Stream.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

using simkit::Xxh64Stream;

namespace {

std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

// Every length through a few stripes, with the stripes given at once, one at a time or not at all
// (all in the tail), and a seed: the library's value each time.
TEST(Xxh64StreamTest, GivesTheLibrarysValueHoweverTheBytesAreHandedOver) {
  const std::vector<uint8_t> data = Bytes(300);
  for (uint64_t seed : {uint64_t{0}, uint64_t{0x9E3779B97F4A7C15ull}}) {
    for (size_t n = 0; n <= data.size(); ++n) {
      const uint64_t expected = XXH64(data.data(), n, seed);
      const size_t stripes = n / Xxh64Stream::StripeBytes;
      Xxh64Stream together(seed);
      together.Stripes(data.data(), stripes);
      EXPECT_EQ(together.Digest(data.data() + stripes * 32, n - stripes * 32), expected) << n;
      Xxh64Stream apart(seed);
      for (size_t i = 0; i < stripes; ++i) apart.Stripes(data.data() + i * 32, 1);
      EXPECT_EQ(apart.Digest(data.data() + stripes * 32, n - stripes * 32), expected) << n;
      EXPECT_EQ(Xxh64Stream(seed).Digest(data.data(), n), expected) << n;
    }
  }
}

// The digest leaves the stream as it was: more stripes can follow.
TEST(Xxh64StreamTest, DigestDoesNotEndTheStream) {
  const std::vector<uint8_t> data = Bytes(128);
  Xxh64Stream s;
  s.Stripes(data.data(), 2);
  EXPECT_EQ(s.Digest(nullptr, 0), XXH64(data.data(), 64, 0));
  s.Stripes(data.data() + 64, 2);
  EXPECT_EQ(s.Digest(nullptr, 0), XXH64(data.data(), 128, 0));
}

}  // namespace
