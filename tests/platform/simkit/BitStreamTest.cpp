#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/simkit/BitStream.h"

using simkit::BitStream;
using simkit::FP;
using simkit::FPVector2;

namespace {

enum class Color : int32_t { Red = -2, Green = 7 };

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

}  // namespace

TEST(BitStreamTest, PacksLeastSignificantBitFirst) {
  BitStream w = BitStream::ForWriting(8);
  EXPECT_TRUE(w.Writing());
  EXPECT_FALSE(w.Reading());
  uint32_t one = 1, five = 0b101, abc = 0xABC, dirty = 0xFFFFFFF0;
  w.SerializeBits(one, 1);
  w.SerializeBits(five, 3);
  w.SerializeBits(abc, 12);
  w.SerializeBits(dirty, 3);  // only the low 3 bits (000) are stored
  ASSERT_FALSE(w.Failed());
  EXPECT_EQ(w.BitPosition(), 19u);
  // bit 0 = 1, bits 1..3 = 1,0,1, bits 4..15 = 0xABC from its low bit, bits 16..18 = 0.
  EXPECT_EQ(w.UsedBytes(), Bytes({0xCB, 0xAB, 0x00}));

  const std::vector<uint8_t> bytes = Bytes({0xCB, 0xAB, 0xF8});
  BitStream r = BitStream::ForReading(bytes);
  EXPECT_TRUE(r.Reading());
  uint32_t a = 99, b = 99, c = 99, d = 99;
  r.SerializeBits(a, 1);
  r.SerializeBits(b, 3);
  r.SerializeBits(c, 12);
  r.SerializeBits(d, 8);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 5u);
  EXPECT_EQ(c, 0xABCu);
  EXPECT_EQ(d, 0xF8u);
  EXPECT_FALSE(r.Failed());
}

TEST(BitStreamTest, FieldsOfEveryWidthLandAtTheirBitsUpToTheLastByte) {
  // Fields of 1 to 32 bits at every offset, filling a 40-byte stream to its last bit, against a
  // bit-by-bit model; then read back from the same bytes.
  std::vector<std::pair<uint32_t, int>> fields;
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  size_t total = 0;
  while (total < 40 * 8) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const int bits = std::min<int>(1 + static_cast<int>((state >> 33) % 32), static_cast<int>(40 * 8 - total));
    fields.push_back({static_cast<uint32_t>(state >> 11), bits});
    total += static_cast<size_t>(bits);
  }
  std::vector<uint8_t> model(40, 0);
  size_t at = 0;
  BitStream w = BitStream::ForWriting(40);
  for (auto [value, bits] : fields) {
    for (int b = 0; b < bits; ++b, ++at)
      if ((value >> b) & 1u) model[at / 8] = static_cast<uint8_t>(model[at / 8] | (1u << (at % 8)));
    uint32_t v = value;
    w.SerializeBits(v, bits);
  }
  ASSERT_FALSE(w.Failed());
  EXPECT_EQ(w.UsedBytes(), model);
  BitStream r = BitStream::ForReading(model);
  for (auto [value, bits] : fields) {
    uint32_t v = 0;
    r.SerializeBits(v, bits);
    EXPECT_EQ(v, bits == 32 ? value : value & ((1u << bits) - 1u)) << bits;
  }
  EXPECT_FALSE(r.Failed());
}

TEST(BitStreamTest, WordOrderOfWideValues) {
  BitStream w = BitStream::ForWriting(32);
  int32_t minusTwo = -2;
  uint64_t wide = 0x0123456789ABCDEFull;
  FP fp = FP::FromRaw(-65536);
  Color color = Color::Red;
  w.Serialize(minusTwo);
  w.Serialize(wide);
  w.Serialize(fp);
  w.Serialize(color);
  EXPECT_EQ(w.UsedBytes(), Bytes({0xFE, 0xFF, 0xFF, 0xFF,                          //
                                  0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // low word first
                                  0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                  0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(BitStreamTest, RoundTripOfEveryTypeOffByOneBit) {
  bool flag = true;
  uint32_t bits = 0x1FFFF;
  int32_t imin = std::numeric_limits<int32_t>::min(), imax = std::numeric_limits<int32_t>::max();
  uint64_t wide = 0xFEDCBA9876543210ull;
  FP fp = FP::FromRaw(std::numeric_limits<int64_t>::min() + 3);
  FPVector2 vec{FP::FromRaw(65536), FP::FromRaw(-131072)};
  Color color = Color::Green;
  std::optional<std::string> none, empty = std::string(),
                                   text = std::string("Zo\xC3\xAB \xEA\xB9\x80");

  BitStream w = BitStream::ForWriting(128);
  w.Serialize(flag);  // everything after is off the byte grid
  w.SerializeBits(bits, 17);
  w.Serialize(imin);
  w.Serialize(imax);
  w.Serialize(wide);
  w.Serialize(fp);
  w.Serialize(vec);
  w.Serialize(color);
  w.Serialize(none);
  w.Serialize(empty);
  w.Serialize(text);
  ASSERT_FALSE(w.Failed()) << w.Error();
  const std::vector<uint8_t> bytes = w.UsedBytes();
  EXPECT_EQ(bytes.size(), (w.BitPosition() + 7) / 8);

  BitStream r = BitStream::ForReading(bytes);
  bool flag2 = false;
  uint32_t bits2 = 0;
  int32_t imin2 = 0, imax2 = 0;
  uint64_t wide2 = 0;
  FP fp2;
  FPVector2 vec2;
  Color color2 = Color::Red;
  std::optional<std::string> none2 = std::string("x"), empty2, text2;
  r.Serialize(flag2);
  r.SerializeBits(bits2, 17);
  r.Serialize(imin2);
  r.Serialize(imax2);
  r.Serialize(wide2);
  r.Serialize(fp2);
  r.Serialize(vec2);
  r.Serialize(color2);
  r.Serialize(none2);
  r.Serialize(empty2);
  r.Serialize(text2);
  ASSERT_FALSE(r.Failed()) << r.Error();
  EXPECT_EQ(r.BitPosition(), w.BitPosition());
  EXPECT_EQ(flag2, flag);
  EXPECT_EQ(bits2, bits);
  EXPECT_EQ(imin2, imin);
  EXPECT_EQ(imax2, imax);
  EXPECT_EQ(wide2, wide);
  EXPECT_EQ(fp2, fp);
  EXPECT_EQ(vec2, vec);
  EXPECT_EQ(color2, color);
  EXPECT_EQ(none2, std::nullopt);
  EXPECT_EQ(empty2, std::optional<std::string>(""));
  EXPECT_EQ(text2, text);
}

TEST(BitStreamTest, StringEncoding) {
  BitStream w = BitStream::ForWriting(8);
  std::optional<std::string> none, ab = std::string("ab");
  w.Serialize(none);
  w.Serialize(ab);
  // bit 0: absent; bit 1: present; bits 2..17: count 2; then 'a' (0x61), 'b' (0x62) from bit 18.
  EXPECT_EQ(w.UsedBytes(), Bytes({0x0A, 0x00, 0x84, 0x89, 0x01}));
}

TEST(BitStreamTest, StringLengthLimit) {
  BitStream w = BitStream::ForWriting(70000);
  std::optional<std::string> longest = std::string(65535, 'x');
  w.Serialize(longest);
  ASSERT_FALSE(w.Failed()) << w.Error();
  std::optional<std::string> back;
  const std::vector<uint8_t> bytes = w.UsedBytes();
  BitStream r2 = BitStream::ForReading(bytes);
  r2.Serialize(back);
  EXPECT_EQ(back, longest);

  BitStream w2 = BitStream::ForWriting(70000);
  std::optional<std::string> tooLong = std::string(65536, 'x');
  w2.Serialize(tooLong);
  EXPECT_TRUE(w2.Failed());
  EXPECT_NE(w2.Error().find("65536"), std::string::npos) << w2.Error();
  EXPECT_EQ(w2.BitPosition(), 0u);
}

TEST(BitStreamTest, StringsReadBackAsValidUtf8) {
  BitStream w = BitStream::ForWriting(16);
  std::optional<std::string> bad = std::string("a\xC0\x80z");
  w.Serialize(bad);  // sent as is
  const std::vector<uint8_t> bytes = w.UsedBytes();
  EXPECT_EQ(bytes.size(), 7u);
  BitStream r = BitStream::ForReading(bytes);
  std::optional<std::string> back;
  r.Serialize(back);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(back, std::optional<std::string>("a\xEF\xBF\xBD\xEF\xBF\xBDz"));
}

TEST(BitStreamTest, WritingPastCapacityFailsAndSticks) {
  BitStream w = BitStream::ForWriting(5);
  int32_t v = -1;
  uint64_t wide = ~0ull;
  bool flag = true;
  w.Serialize(v);
  w.Serialize(wide);  // 64 bits do not fit in the 8 left: nothing of it is written
  EXPECT_TRUE(w.Failed());
  EXPECT_NE(w.Error().find("past the end"), std::string::npos) << w.Error();
  const std::string first = w.Error();
  w.Serialize(flag);  // would fit, but the stream has failed
  uint32_t bad = 0;
  w.SerializeBits(bad, 40);
  EXPECT_EQ(w.Error(), first) << "the first reason is kept";
  EXPECT_EQ(w.BitPosition(), 32u);
  EXPECT_EQ(w.UsedBytes(), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));

  BitStream zero = BitStream::ForWriting(0);
  zero.Serialize(flag);
  EXPECT_TRUE(zero.Failed());
  EXPECT_TRUE(zero.UsedBytes().empty());
}

TEST(BitStreamTest, RestartedStreamWritesAsAFreshOne) {
  // A stream that failed and left ones behind, restarted at a smaller and then a larger capacity:
  // each time the bytes, the error state and the capacity are those of a new stream.
  BitStream reused = BitStream::ForWriting(5);
  int32_t ones = -1;
  uint64_t wide = ~0ull;
  reused.Serialize(ones);
  reused.Serialize(wide);
  ASSERT_TRUE(reused.Failed());
  for (size_t capacity : {size_t{3}, size_t{12}}) {
    SCOPED_TRACE(capacity);
    reused.RestartWriting(capacity);
    BitStream fresh = BitStream::ForWriting(capacity);
    for (BitStream* w : {&reused, &fresh}) {
      bool flag = true;
      uint32_t five = 5;
      w->Serialize(flag);
      w->SerializeBits(five, 3);
      w->Serialize(wide);
    }
    EXPECT_EQ(reused.Failed(), fresh.Failed());
    EXPECT_EQ(reused.Error(), fresh.Error());
    EXPECT_EQ(reused.BitCapacity(), capacity * 8);
    EXPECT_EQ(reused.UsedBytes(), fresh.UsedBytes());
    const std::span<const uint8_t> used = reused.UsedSpan();
    EXPECT_EQ(std::vector<uint8_t>(used.begin(), used.end()), fresh.UsedBytes());
  }
}

TEST(BitStreamTest, ReadFailuresYieldDefaultsFromThenOn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    void (*read)(BitStream&);
    const char* error;
  };
  const Case cases[] = {
      {"int32 from 3 bytes", Bytes({1, 2, 3}),
       [](BitStream& s) {
         int32_t v = 5;
         s.Serialize(v);
         EXPECT_EQ(v, 0);
       },
       "past the end"},
      {"uint64 from 7 bytes is not half read", Bytes({1, 2, 3, 4, 5, 6, 7}),
       [](BitStream& s) {
         uint64_t v = 5;
         s.Serialize(v);
         EXPECT_EQ(v, 0u);
       },
       "past the end"},
      {"FP from 4 bytes", Bytes({1, 2, 3, 4}),
       [](BitStream& s) {
         FP v = FP::FromRaw(5);
         s.Serialize(v);
         EXPECT_EQ(v.RawValue, 0);
       },
       "past the end"},
      {"string count past the end", Bytes({0x01 | (5 << 1), 0x00, 0x00, 'a' << 1, 'b' << 1}),
       [](BitStream& s) {
         std::optional<std::string> v = std::string("keep?");
         s.Serialize(v);
         EXPECT_EQ(v, std::nullopt);
       },
       "string of 5 bytes"},
      {"string count cut short", Bytes({0x01}),
       [](BitStream& s) {
         std::optional<std::string> v = std::string("x");
         s.Serialize(v);
         EXPECT_EQ(v, std::nullopt);
       },
       "past the end"},
      {"empty input",
       {},
       [](BitStream& s) {
         bool v = true;
         s.Serialize(v);
         EXPECT_FALSE(v);
       },
       "past the end"},
      {"bit count 0", Bytes({0xFF}),
       [](BitStream& s) {
         uint32_t v = 5;
         s.SerializeBits(v, 0);
         EXPECT_EQ(v, 0u);
       },
       "outside 1..32"},
      {"bit count 33", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       [](BitStream& s) {
         uint32_t v = 5;
         s.SerializeBits(v, 33);
         EXPECT_EQ(v, 0u);
       },
       "outside 1..32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitStream r = BitStream::ForReading(c.bytes);
    c.read(r);
    ASSERT_TRUE(r.Failed());
    EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
    // Later reads give defaults even where input is left.
    bool flag = true;
    uint32_t bits = 7;
    std::optional<std::string> text = std::string("x");
    r.Serialize(flag);
    r.SerializeBits(bits, 1);
    r.Serialize(text);
    EXPECT_FALSE(flag);
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(text, std::nullopt);
  }
}
