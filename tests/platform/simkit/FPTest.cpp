#include "platform/simkit/FP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/simkit/FPVector2.h"

using simkit::FP;
namespace FPMath = simkit::FPMath;

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
FP R(int64_t raw) { return FP::FromRaw(raw); }
}  // namespace

TEST(FPTest, ArithmeticCases) {
  struct Case { int64_t a, b, sum, diff, prod, quot; };
  const Case cases[] = {
      {65536, 65536, 131072, 0, 65536, 65536},
      {3 * 65536, 2 * 65536, 5 * 65536, 65536, 6 * 65536, 98304},
      {-65536, 3 * 65536, 2 * 65536, -4 * 65536, -3 * 65536, -21845},  // -1/3 truncates toward zero
      {1, 1, 2, 0, 0, 65536},
      {-1, 1, 0, -2, -1, -65536},  // product -1/65536^2 shifts arithmetically to -1
      {kMax, 1, kMin, kMax - 1, kMax >> 16, kMax},  // wraps; quotient saturates
      {kMin, -1, kMax, kMin + 1, int64_t{1} << 47, kMax},  // sum wraps to the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    EXPECT_EQ((R(c.a) + R(c.b)).RawValue, c.sum);
    EXPECT_EQ((R(c.a) - R(c.b)).RawValue, c.diff);
    EXPECT_EQ((R(c.a) * R(c.b)).RawValue, c.prod);
    EXPECT_EQ((R(c.a) / R(c.b)).RawValue, c.quot);
  }
}

TEST(FPTest, DivisionByZeroSaturatesBySign) {
  EXPECT_EQ((R(5) / R(0)).RawValue, kMax);
  EXPECT_EQ((R(-5) / R(0)).RawValue, kMin);
  EXPECT_EQ((R(0) / R(0)).RawValue, 0);
  EXPECT_EQ((R(kMin) / R(-1)).RawValue, kMax);
  EXPECT_EQ((R(-kMax) / R(1)).RawValue, kMin);  // -kMax * 65536 is below INT64_MIN
  EXPECT_EQ((R(7) / int64_t{0}).RawValue, kMax);
  EXPECT_EQ((R(kMin) / int64_t{-1}).RawValue, kMin);  // negation wraps, like the multiply
  EXPECT_EQ((R(7) % R(0)).RawValue, 0);
}

TEST(FPTest, SqrtIsFloorOfExactRoot) {
  EXPECT_EQ(FPMath::Sqrt(R(-1)).RawValue, 0);
  EXPECT_EQ(FPMath::Sqrt(R(0)).RawValue, 0);
  EXPECT_EQ(FPMath::Sqrt(FP::FromInt(4)).RawValue, 2 * 65536);
  EXPECT_EQ(FPMath::Sqrt(FP::FromInt(2)).RawValue, 92681);  // 1.41421356 * 65536 = 92681.9
  EXPECT_EQ(FPMath::Sqrt(R(kMax)).RawValue, 3037000499LL * 256 + 249);
  // Stratified over the whole positive range: each result r satisfies r^2 <= raw<<16 < (r+1)^2.
  std::mt19937_64 rng(7);
  for (int bits = 1; bits <= 63; ++bits) {
    for (int i = 0; i < 4000; ++i) {
      uint64_t raw = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
      raw &= static_cast<uint64_t>(kMax);
      unsigned __int128 n = static_cast<unsigned __int128>(raw) << 16;
      unsigned __int128 r = static_cast<uint64_t>(FPMath::Sqrt(R(static_cast<int64_t>(raw))).RawValue);
      ASSERT_LE(r * r, n) << raw;
      ASSERT_GT((r + 1) * (r + 1), n) << raw;
    }
  }
}

TEST(FPTest, RootFreeComparisonsAgreeWithTheRoot) {
  // Values on both sides of each limit's boundary (limit + 1 raw, squared), the extremes, and
  // random ones over the whole range; limits negative, zero and up to the top.
  std::vector<int64_t> limits = {kMin, -65536, -1, 0, 1, 2, 65535, 65536, 3037000499LL * 256 + 249, kMax - 1, kMax};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200; ++i) limits.push_back(static_cast<int64_t>(rng() >> (1 + i % 62)));
  for (int64_t limit : limits) {
    std::vector<int64_t> values = {kMin, -1, 0, 1, kMax};
    if (limit >= 0 && limit < (int64_t{1} << 40)) {
      const unsigned __int128 edge = (static_cast<unsigned __int128>(limit) + 1) * (static_cast<unsigned __int128>(limit) + 1);
      const auto below = static_cast<int64_t>((edge - 1) >> 16);
      for (int64_t d : {-2, -1, 0, 1, 2}) values.push_back(below + d);
    }
    for (int i = 0; i < 20; ++i) values.push_back(static_cast<int64_t>(rng() >> (1 + i * 3 % 62)));
    for (int64_t v : values) {
      const FP root = FPMath::Sqrt(R(v));
      ASSERT_EQ(FPMath::SqrtAtMost(R(v), R(limit)), root <= R(limit)) << v << " " << limit;
    }
  }
  // Distances: below and at most, at a limit equal to the distance and a raw unit either side.
  const simkit::FPVector2 a{FP::FromInt(3), FP::FromInt(-2)}, b{FP::FromRaw(-70001), FP::FromRaw(123457)};
  const FP d = simkit::FPVector2::Distance(a, b);
  for (int64_t delta : {-1, 0, 1}) {
    const FP limit = R(d.RawValue + delta);
    EXPECT_EQ(simkit::FPVector2::DistanceAtMost(a, b, limit), d <= limit) << delta;
    EXPECT_EQ(simkit::FPVector2::DistanceBelow(a, b, limit), d < limit) << delta;
  }
  EXPECT_FALSE(simkit::FPVector2::DistanceBelow(a, a, FP{}));
  EXPECT_FALSE(simkit::FPVector2::DistanceBelow(a, a, R(kMin)));
  EXPECT_TRUE(simkit::FPVector2::DistanceAtMost(a, a, FP{}));
}

TEST(FPTest, IntegerRootAndQuotientAtTheEdgesOfTheirNarrowPaths) {
  // The root's floor at k^2 - 1, k^2 and k^2 + 1 across the 64-bit range and just above it.
  for (uint64_t k : {2ULL, 3ULL, 46341ULL, (1ULL << 26) - 1, 1ULL << 26, (1ULL << 26) + 1, 94906265ULL,
                     3037000499ULL, (1ULL << 32) - 1, 1ULL << 32, (1ULL << 40) + 12345}) {
    const unsigned __int128 square = static_cast<unsigned __int128>(k) * k;
    EXPECT_EQ(FPMath::ISqrt128(square - 1), k - 1) << k;
    EXPECT_EQ(FPMath::ISqrt128(square), k) << k;
    EXPECT_EQ(FPMath::ISqrt128(square + 1), k) << k;
  }
  EXPECT_EQ(FPMath::ISqrt128(~uint64_t{0}), (1ULL << 32) - 1);
  EXPECT_EQ(FPMath::ISqrt128(~static_cast<unsigned __int128>(0)), ~uint64_t{0});
  // Quotients of numerators on both sides of 2^47 (where a << 16 stops fitting 64 bits) agree
  // with 128-bit division, saturation included.
  constexpr int64_t edge = int64_t{1} << 47;
  for (int64_t a : {edge - 1, edge, edge + 1, -edge + 1, -edge, -edge - 1, int64_t{12345}, kMax, kMin}) {
    for (int64_t b : {int64_t{1}, int64_t{-1}, int64_t{3}, int64_t{-65536}, int64_t{65537}, kMax, kMin}) {
      const __int128 q = (static_cast<__int128>(a) * 65536) / b;
      const int64_t expected = q > kMax ? kMax : q < kMin ? kMin : static_cast<int64_t>(q);
      EXPECT_EQ(FP::DivRaw(a, b), expected) << a << " / " << b;
    }
  }
}

TEST(FPTest, LerpMoveTowardsAndAngleWrap) {
  FP a = FP::FromInt(2), b = FP::FromInt(6);
  EXPECT_EQ(FPMath::Lerp(a, b, R(32768)), FP::FromInt(4));
  EXPECT_EQ(FPMath::Lerp(a, b, FP::FromInt(2)), b);   // fraction clamped to 1
  EXPECT_EQ(FPMath::Lerp(a, b, FP::FromInt(-1)), a);  // and to 0
  EXPECT_EQ(FPMath::LerpUnclamped(a, b, FP::FromInt(2)), FP::FromInt(10));
  EXPECT_EQ(FPMath::MoveTowards(a, b, FP::FromInt(1)), FP::FromInt(3));
  EXPECT_EQ(FPMath::MoveTowards(a, b, FP::FromInt(9)), b);
  EXPECT_EQ(FPMath::MoveTowards(b, a, FP::FromInt(1)), FP::FromInt(5));
  const int64_t pi = simkit::FPConst::Pi.RawValue, twoPi = simkit::FPConst::PiTwo.RawValue;
  struct Case { int64_t in, out; };
  const Case cases[] = {{0, 0}, {pi, pi}, {-pi, pi}, {pi + 1, -pi + 1}, {twoPi, 0},
                        {-twoPi - 5, -5}, {3 * twoPi + 7, 7}, {kMin, kMin % twoPi + twoPi}};
  for (const Case& c : cases) EXPECT_EQ(FPMath::NormalizeRadians(R(c.in)).RawValue, c.out) << c.in;
}
