#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/simkit/RNGSession.h"

using simkit::FP;
using simkit::RNGSession;

namespace {

// Textbook PCG32 (pcg32_random_r / pcg32_srandom_r of the minimal C library), kept apart from the
// kit's code so the two can be compared.
struct Pcg32Reference {
  uint64_t state = 0;
  uint64_t inc = 0;

  uint32_t Random() {
    uint64_t oldstate = state;
    state = oldstate * 6364136223846793005ULL + inc;
    uint32_t xorshifted = static_cast<uint32_t>(((oldstate >> 18u) ^ oldstate) >> 27u);
    uint32_t rot = static_cast<uint32_t>(oldstate >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
  }
  void Seed(uint64_t initstate, uint64_t initseq) {
    state = 0U;
    inc = (initseq << 1u) | 1u;
    Random();
    state += initstate;
    Random();
  }
};

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

}  // namespace

TEST(RNGSessionTest, ReferenceImplementationPassesThePcgDemoVector) {
  // pcg32-demo: initstate 42, initseq 54.
  Pcg32Reference ref;
  ref.Seed(42, 54);
  const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                               0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (uint32_t value : expected) EXPECT_EQ(ref.Random(), value);
}

TEST(RNGSessionTest, GoldenOutputsBySeed) {
  struct Case {
    int32_t seed;
    uint64_t state;  // after seeding
    uint32_t outputs[6];
  };
  const Case cases[] = {
      {0,
       0xfc29a8339d43cbe2,
       {0x0a65ce7d, 0x97a1773e, 0xc03f123a, 0xf1654d25, 0x85a07892, 0x5a7eb74f}},
      {1,
       0x547b9c60e9d94b0f,
       {0xf063dc4b, 0xb1241f91, 0xf842f2c2, 0xa65b6d95, 0x4e014d81, 0xc31bf73f}},
      {-1,
       0xa3d7b40650ae4cb5,
       {0x39e777af, 0x16f43572, 0x1ff11270, 0xbd64e37e, 0x172c9b92, 0x00e59c34}},
      {kMin32,
       0x55dee89d1d43cbe2,
       {0x552ef7ef, 0x317fce9e, 0xc8a4178b, 0xe790c04b, 0x59c7a59a, 0x9d6cbedd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    RNGSession rng = RNGSession::FromSeed(c.seed);
    EXPECT_EQ(rng.State, c.state);
    EXPECT_EQ(rng.Inc, 0xb47c73972972b7b7u);  // (0xda3e39cb94b95bdb << 1) | 1
    for (uint32_t value : c.outputs) EXPECT_EQ(rng.Next(), value);

    // The seed is sign-extended: the reference seeded with the 64-bit value agrees at length.
    Pcg32Reference ref;
    ref.Seed(static_cast<uint64_t>(static_cast<int64_t>(c.seed)), RNGSession::StreamSequence);
    RNGSession again = RNGSession::FromSeed(c.seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(again.Next(), ref.Random()) << "draw " << i;
  }
}

TEST(RNGSessionTest, NextFPIsTheTop16BitsOfOneDraw) {
  RNGSession rng = RNGSession::FromSeed(1);
  EXPECT_EQ(rng.NextFP().RawValue, 0xf063);  // first output 0xf063dc4b
  RNGSession rng2 = RNGSession::FromSeed(-1);
  for (int i = 0; i < 1000; ++i) {
    RNGSession before = rng2;
    FP value = rng2.NextFP();
    ASSERT_EQ(value.RawValue, before.Next() >> 16);
    ASSERT_EQ(std::memcmp(&before, &rng2, sizeof rng2), 0);
    ASSERT_GE(value.RawValue, 0);
    ASSERT_LT(value.RawValue, FP::RawOne);
  }
}

TEST(RNGSessionTest, BoundedIntGolden) {
  RNGSession rng = RNGSession::FromSeed(1);
  EXPECT_EQ(rng.Next(10, 0), 9);  // (0xf063dc4b * 10) >> 32
  EXPECT_EQ(rng.Next(-5, 5), 1);  // -5 + (0xb1241f91 * 10) >> 32
  RNGSession full = RNGSession::FromSeed(1);
  EXPECT_EQ(full.Next(kMin32, kMax32), 1885592650);  // span 2^32 - 1 needs 64-bit arithmetic
}

TEST(RNGSessionTest, BoundedIntTakesOneStepAndStaysInRange) {
  struct Case {
    int32_t a, b;
  };
  const Case cases[] = {{0, 10},
                        {10, 0},
                        {-5, 5},
                        {-1, 0},
                        {0, 1},
                        {kMin32, kMax32},
                        {kMax32, kMin32},
                        {kMax32 - 1, kMax32},
                        {kMin32, kMin32 + 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    const int32_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    RNGSession rng = RNGSession::FromSeed(c.a ^ c.b);
    RNGSession swapped = rng;
    for (int i = 0; i < 500; ++i) {
      RNGSession stepped = rng;
      stepped.Next();
      const int32_t value = rng.Next(c.a, c.b);
      ASSERT_EQ(std::memcmp(&stepped, &rng, sizeof rng), 0) << "one step per draw";
      ASSERT_GE(value, lo);
      ASSERT_LT(value, hi);
      ASSERT_EQ(swapped.Next(c.b, c.a), value) << "order of bounds does not matter";
    }
  }
}

TEST(RNGSessionTest, EqualBoundsReturnTheBoundWithoutADraw) {
  for (int32_t v : {0, -7, kMin32, kMax32}) {
    RNGSession rng = RNGSession::FromSeed(5);
    const RNGSession before = rng;
    EXPECT_EQ(rng.Next(v, v), v);
    EXPECT_EQ(rng.Next(FP::FromInt(v), FP::FromInt(v)), FP::FromInt(v));
    EXPECT_EQ(std::memcmp(&before, &rng, sizeof rng), 0);
  }
}

TEST(RNGSessionTest, BoundedFP) {
  RNGSession rng = RNGSession::FromSeed(1);
  // 10 * 0xf063 / 65536 in raw units: (655360 * 61539) >> 16.
  EXPECT_EQ(rng.Next(FP::FromInt(10), FP::FromInt(0)).RawValue, 615390);

  struct Case {
    int64_t a, b;
  };
  const Case cases[] = {
      {0, 65536},         {3 * 65536, -2 * 65536}, {-1, 0}, {0, 1}, {FP::Min, FP::Max},
      {FP::Max, FP::Min}, {FP::Min, FP::Min + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    const int64_t lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    RNGSession r = RNGSession::FromSeed(static_cast<int32_t>(c.a ^ c.b));
    RNGSession swapped = r;
    for (int i = 0; i < 500; ++i) {
      RNGSession stepped = r;
      stepped.Next();
      const FP value = r.Next(FP::FromRaw(c.a), FP::FromRaw(c.b));
      ASSERT_EQ(std::memcmp(&stepped, &r, sizeof r), 0) << "one step per draw";
      ASSERT_GE(value.RawValue, lo);
      ASSERT_LT(value.RawValue, hi);
      ASSERT_EQ(swapped.Next(FP::FromRaw(c.b), FP::FromRaw(c.a)), value);
    }
  }
  // Where the span does not overflow, the draw is exactly lo + (hi - lo) * NextFP().
  RNGSession a = RNGSession::FromSeed(9), b = a;
  for (int i = 0; i < 200; ++i) {
    const FP lo = FP::FromRaw(-123456789), hi = FP::FromRaw(987654321);
    ASSERT_EQ(a.Next(hi, lo), lo + (hi - lo) * b.NextFP());
  }
}
