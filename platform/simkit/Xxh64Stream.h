#pragma once
// xxHash64 of a byte stream handed over in whole 32-byte stripes, with the last few bytes given to
// Digest: the same value as XXH64 of all the bytes at once. The lanes stay in the object between
// calls and every call is inline, so a writer can hash each stretch of its output as it makes it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace simkit {

class Xxh64Stream {
 public:
  static constexpr size_t StripeBytes = 32;

  explicit Xxh64Stream(uint64_t seed = 0) : seed_(seed), v_{seed + P1 + P2, seed + P2, seed, seed - P1} {}

  // `count` stripes starting at `p`.
  void Stripes(const uint8_t* p, size_t count) {
    uint64_t v1 = v_[0], v2 = v_[1], v3 = v_[2], v4 = v_[3];
    for (size_t i = 0; i < count; ++i, p += StripeBytes) {
      v1 = Round(v1, Read64(p));
      v2 = Round(v2, Read64(p + 8));
      v3 = Round(v3, Read64(p + 16));
      v4 = Round(v4, Read64(p + 24));
    }
    v_[0] = v1;
    v_[1] = v2;
    v_[2] = v3;
    v_[3] = v4;
    stripes_ += count;
  }

  // The hash of the stripes so far followed by the `size` bytes at `tail` (any length).
  uint64_t Digest(const uint8_t* tail, size_t size) const {
    Xxh64Stream s = *this;
    s.Stripes(tail, size / StripeBytes);
    tail += size / StripeBytes * StripeBytes;
    size %= StripeBytes;
    uint64_t h;
    if (s.stripes_ > 0) {
      h = std::rotl(s.v_[0], 1) + std::rotl(s.v_[1], 7) + std::rotl(s.v_[2], 12) + std::rotl(s.v_[3], 18);
      for (uint64_t v : s.v_) h = (h ^ Round(0, v)) * P1 + P4;
    } else {
      h = seed_ + P5;
    }
    h += s.stripes_ * StripeBytes + size;
    for (; size >= 8; size -= 8, tail += 8) h = std::rotl(h ^ Round(0, Read64(tail)), 27) * P1 + P4;
    if (size >= 4) {
      uint32_t word;
      std::memcpy(&word, tail, 4);
      h = std::rotl(h ^ (uint64_t{word} * P1), 23) * P2 + P3;
      size -= 4;
      tail += 4;
    }
    for (; size > 0; --size, ++tail) h = std::rotl(h ^ (uint64_t{*tail} * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
  }

 private:
  static constexpr uint64_t P1 = 0x9E3779B185EBCA87ull;
  static constexpr uint64_t P2 = 0xC2B2AE3D27D4EB4Full;
  static constexpr uint64_t P3 = 0x165667B19E3779F9ull;
  static constexpr uint64_t P4 = 0x85EBCA77C2B2AE63ull;
  static constexpr uint64_t P5 = 0x27D4EB2F165667C5ull;

  static uint64_t Read64(const uint8_t* p) {
    static_assert(std::endian::native == std::endian::little, "the stream is read as little-endian words");
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static uint64_t Round(uint64_t acc, uint64_t input) { return std::rotl(acc + input * P2, 31) * P1; }

  uint64_t seed_;
  uint64_t v_[4];
  uint64_t stripes_ = 0;
};

}  // namespace simkit
