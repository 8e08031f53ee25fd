#include "platform/simkit/FPMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/simkit/FPVector2.h"

using simkit::FP;
using simkit::FPVector2;
namespace FPMath = simkit::FPMath;

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kPi = simkit::FPConst::Pi.RawValue;  // 205887
FP R(int64_t raw) { return FP::FromRaw(raw); }

// The exact value of a raw FP (the conversion is exact: 63 bits fit the 64-bit mantissa).
long double Value(int64_t raw) { return static_cast<long double>(raw) / 65536.0L; }

// Raw inputs stratified by magnitude: `perLength` values of each sign for every bit length 1..63,
// 0, INT64_MIN and INT64_MAX, and `dense` values uniform in [-denseLimit, denseLimit].
std::vector<int64_t> StratifiedInputs(uint64_t seed, int perLength, int dense, int64_t denseLimit) {
  std::mt19937_64 rng(seed);
  std::vector<int64_t> out = {0, kMin, kMax};
  for (int bits = 1; bits <= 63; ++bits) {
    for (int i = 0; i < perLength; ++i) {
      int64_t v = static_cast<int64_t>((rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
      out.push_back(v);
      out.push_back(-v);
    }
  }
  std::uniform_int_distribution<int64_t> near(-denseLimit, denseLimit);
  for (int i = 0; i < dense; ++i) out.push_back(near(rng));
  return out;
}

// Largest error seen and the input that gave it; reported as a test property (see the XML output).
struct MaxError {
  long double Value = 0;
  int64_t X = 0, Y = 0;
  void Add(long double err, int64_t x, int64_t y = 0) {
    if (err > Value) {
      Value = err;
      X = x;
      Y = y;
    }
  }
  void Report(const char* name) const {
    std::ostringstream s;
    s.precision(6);
    s << static_cast<double>(Value) << " at " << X << ", " << Y;
    testing::Test::RecordProperty(name, s.str());
  }
};

constexpr long double kSinBound = 0.5L + 1.0L / (1 << 20);
constexpr long double kAtanBound = 0.5L + 1.0L / (1 << 9);
constexpr long double kTanRelative = 1.0L / (1 << 26);
constexpr long double kTanLimit = 281474976710656.0L;  // 2^48 raw (tan = 2^32)
}  // namespace

// ---- Sin / Cos -------------------------------------------------------------------------------

TEST(FPMathTest, SinCosCases) {
  struct Case { int64_t in, sin, cos; };
  const Case cases[] = {
      {0, 0, 65536},
      {1, 1, 65536},
      {-1, -1, 65536},
      {65536, 55147, 35409},           // 1 rad
      {102943, 65536, 1},              // Pi/2 constant, 0.708 raw below the true pi/2
      {-102943, -65536, 1},
      {205887, 0, -65536},             // sin(Pi constant) = 0.416 raw
      {-205887, 0, -65536},
      {411774, -1, 65536},             // 2Pi constant is 0.83 raw short of a turn
      {int64_t{1} << 40, -51089, 41047},
      {kMax, -4251, -65398},
      {kMin, 4252, -65398},            // -2^47 rad
      {kMin + 1, 4251, -65398},
      // Within 2^-44 raw of a multiple of pi at 2^44.5 and 2^46.2 rad: a reduction by a
      // double-precision 2 pi puts these 65 and 208 raw units off.
      {1675544264407025104, 0, -65536},
      {5336181832800232279, 0, 65536},
      {-5336181832800232279, 0, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FPMath::Sin(R(c.in)).RawValue, c.sin);
    EXPECT_EQ(FPMath::Cos(R(c.in)).RawValue, c.cos);
  }
}

TEST(FPMathTest, SinCosWholeRangeAgainstLongDouble) {
  MaxError sinErr, cosErr;
  for (int64_t x : StratifiedInputs(11, 2500, 200000, 823550)) {  // dense part: [-4pi, 4pi]
    int64_t s = FPMath::Sin(R(x)).RawValue, c = FPMath::Cos(R(x)).RawValue;
    sinErr.Add(std::fabs(s - 65536.0L * std::sin(Value(x))), x);
    cosErr.Add(std::fabs(c - 65536.0L * std::cos(Value(x))), x);
    if (x != kMin) {  // bit-exact symmetry
      ASSERT_EQ(FPMath::Sin(R(-x)).RawValue, -s) << x;
      ASSERT_EQ(FPMath::Cos(R(-x)).RawValue, c) << x;
    }
  }
  sinErr.Report("MaxErrorSin");
  cosErr.Report("MaxErrorCos");
  EXPECT_LE(sinErr.Value, kSinBound) << sinErr.X;
  EXPECT_LE(cosErr.Value, kSinBound) << cosErr.X;
}

// ---- Tan -------------------------------------------------------------------------------------

TEST(FPMathTest, TanCases) {
  struct Case { int64_t in, tan; };
  const Case cases[] = {
      {0, 0},
      {65536, 102066},
      {51472, 65536},                   // just above pi/4
      {102943, 6065714022},             // 0.708 raw below pi/2: large but far from saturating
      {-102943, -6065714022},
      {102944, -14712461677},           // 0.292 raw above pi/2
      {205887, 0},                      // -0.416 raw
      {kMax, 4260},
      {kMin, -4261},
      // Near odd multiples of pi/2 (found from continued fractions of pi * 2^15).
      {7129572390, FP::Max},            // 1.36 * 2^32, below the pole: saturates positive
      {-7129572390, FP::Min},
      {9006647963, FP::Min},            // -51 * 2^32, above the pole
      {837772132203512552, FP::Max},    // 2^-45.7 raw below a pole near 2^43.6 rad
      {218674053045198618, FP::Max},
      {90874986533958349, FP::Min},
  };
  for (const Case& c : cases) EXPECT_EQ(FPMath::Tan(R(c.in)).RawValue, c.tan) << c.in;
  // Still below the 2^32 limit, within 2^-26 relative: 0.33 * 2^32 and -0.27 * 2^32.
  const Case large[] = {{1498345671, 94045334056480}, {378729902, -75137622832222}};
  for (const Case& c : large) {
    EXPECT_NEAR(FPMath::Tan(R(c.in)).RawValue, c.tan, std::abs(c.tan) * kTanRelative) << c.in;
  }
}

TEST(FPMathTest, TanWholeRangeRelativeErrorAndSaturation) {
  std::vector<int64_t> inputs = StratifiedInputs(12, 2500, 200000, 823550);
  // Around the first poles, where tan reaches 10^5..10^6 (raw 10^10..10^11).
  for (int64_t m = 1; m < 4000; m += 2) {
    int64_t pole = static_cast<int64_t>(std::llround(m * 3.14159265358979323846L * 32768.0L));
    for (int64_t d = -4; d <= 4; ++d) {
      inputs.push_back(pole + d);
      inputs.push_back(-pole - d);
    }
  }
  MaxError small, relative;
  for (int64_t x : inputs) {
    int64_t got = FPMath::Tan(R(x)).RawValue;
    long double want = 65536.0L * std::tan(Value(x));
    long double mag = std::fabs(want);
    if (mag >= kTanLimit * (1 + kTanRelative)) {
      ASSERT_EQ(got, want > 0 ? FP::Max : FP::Min) << x;
    } else if (mag < kTanLimit * (1 - kTanRelative)) {
      long double err = std::fabs(got - want);
      ASSERT_LE(err, 1 + kTanRelative * mag) << x;
      if (mag < 1 << 26) small.Add(err, x);
      else relative.Add(err / mag, x);
    }
  }
  small.Report("MaxErrorTanBelow2^26Raw");
  relative.Report("MaxRelativeErrorTanAbove2^26Raw");
}

// ---- Atan2 / Atan ----------------------------------------------------------------------------

TEST(FPMathTest, Atan2Cases) {
  struct Case { int64_t y, x, angle; };
  const Case cases[] = {
      {0, 0, 0},
      {0, 5, 0},
      {0, -5, kPi},
      {5, 0, 102944},
      {-5, 0, -102944},
      {1, 1, 51472},
      {1, -1, 154416},
      {-1, -1, -154416},
      {-1, 1, -51472},
      {196608, 262144, 42172},          // (4, 3) triangle
      {-3, -4, -163715},
      {1, 65536, 1},
      {kMin, kMin, -154416},
      {kMin, 0, -102944},
      {0, kMin, kPi},
      {kMax, kMin, 154416},
      {kMin, kMax, -51472},
      {kMax, kMax, 51472},
      {kMin, -1, -102944},
      {kMin, 1, -102944},
      {1, kMin, kPi},
      {-1, kMin, -kPi + 1},             // true -205887.4 rounds to -Pi: held inside (-Pi, Pi]
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ", " << c.x);
    EXPECT_EQ(FPMath::Atan2(R(c.y), R(c.x)).RawValue, c.angle);
    // The 128-bit form agrees, here and with every value scaled up by 2^60.
    EXPECT_EQ(FPMath::Atan2Wide(c.y, c.x).RawValue, c.angle);
    EXPECT_EQ(FPMath::Atan2Wide(static_cast<__int128>(c.y) << 60, static_cast<__int128>(c.x) << 60).RawValue,
              c.angle);
  }
  const __int128 wideMin = static_cast<__int128>(static_cast<unsigned __int128>(1) << 127);
  EXPECT_EQ(FPMath::Atan2Wide(wideMin, wideMin).RawValue, -154416);
  EXPECT_EQ(FPMath::Atan2Wide(-1, wideMin).RawValue, -kPi + 1);  // y drops to 0 but keeps its sign
  EXPECT_EQ(FPMath::Atan2Wide(wideMin, 0).RawValue, -102944);

  struct AtanCase { int64_t in, angle; };
  const AtanCase atanCases[] = {{0, 0},          {1, 1},           {65536, 51472},    {-65536, -51472},
                                {32768, 30386},  {655360, 96412},  {kMax, 102944},    {kMin, -102944}};
  for (const AtanCase& c : atanCases) EXPECT_EQ(FPMath::Atan(R(c.in)).RawValue, c.angle) << c.in;
}

TEST(FPMathTest, Atan2WholeRangeAgainstLongDouble) {
  std::mt19937_64 rng(13);
  // A value with the given bit length (64: INT64_MIN) and a random sign.
  auto draw = [&](int bits) -> int64_t {
    if (bits == 0) return 0;
    if (bits == 64) return kMin;
    int64_t v = static_cast<int64_t>((rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
    return rng() & 1 ? -v : v;
  };
  std::vector<std::pair<int64_t, int64_t>> inputs;
  for (int by = 0; by <= 64; ++by)
    for (int bx = 0; bx <= 64; ++bx)
      for (int i = 0; i < 32; ++i) inputs.emplace_back(draw(by), draw(bx));
  std::uniform_int_distribution<int64_t> near(-(1 << 18), 1 << 18);
  for (int i = 0; i < 150000; ++i) inputs.emplace_back(near(rng), near(rng));

  MaxError err, clamped;
  for (auto [y, x] : inputs) {
    int64_t got = FPMath::Atan2(R(y), R(x)).RawValue;
    ASSERT_TRUE(got > -kPi && got <= kPi) << y << ", " << x;
    ASSERT_TRUE(y < 0 ? got <= 0 : got >= 0) << y << ", " << x;  // the sign of y, or 0
    long double e = std::fabs(got - 65536.0L * std::atan2(static_cast<long double>(y), static_cast<long double>(x)));
    (y < 0 && got == -kPi + 1 ? clamped : err).Add(e, y, x);
  }
  MaxError atanErr;
  for (int64_t v : StratifiedInputs(14, 2000, 100000, 1 << 20)) {
    int64_t got = FPMath::Atan(R(v)).RawValue;
    atanErr.Add(std::fabs(got - 65536.0L * std::atan(Value(v))), v);
  }
  err.Report("MaxErrorAtan2");
  clamped.Report("MaxErrorAtan2HeldAboveMinusPi");
  atanErr.Report("MaxErrorAtan");
  EXPECT_LE(err.Value, kAtanBound) << err.Y << ", " << err.X;
  EXPECT_LE(clamped.Value, 1.42L) << clamped.Y << ", " << clamped.X;
  EXPECT_LE(atanErr.Value, kAtanBound) << atanErr.X;
}

// ---- Asin / Acos -----------------------------------------------------------------------------

TEST(FPMathTest, AsinAcosCasesAndClamping) {
  struct Case { int64_t in, asin, acos; };
  const Case cases[] = {
      {0, 0, 102944},          {65536, 102944, 0},       {-65536, -102944, kPi},
      {32768, 34315, 68629},   {-32768, -34315, 137258}, {65535, 102582, 362},
      {-65535, -102582, 205525}, {1, 1, 102943},
      // Clamped to [-1, 1].
      {65537, 102944, 0},      {kMax, 102944, 0},        {-65537, -102944, kPi},
      {kMin, -102944, kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FPMath::Asin(R(c.in)).RawValue, c.asin);
    EXPECT_EQ(FPMath::Acos(R(c.in)).RawValue, c.acos);
  }
}

TEST(FPMathTest, AsinAcosEveryInputInRangeAgainstLongDouble) {
  // [-1, 1] holds only 131073 raw values, so all of them are checked.
  MaxError asinErr, acosErr;
  for (int64_t v = -65536; v <= 65536; ++v) {
    asinErr.Add(std::fabs(FPMath::Asin(R(v)).RawValue - 65536.0L * std::asin(Value(v))), v);
    acosErr.Add(std::fabs(FPMath::Acos(R(v)).RawValue - 65536.0L * std::acos(Value(v))), v);
  }
  asinErr.Report("MaxErrorAsin");
  acosErr.Report("MaxErrorAcos");
  EXPECT_LE(asinErr.Value, kAtanBound) << asinErr.X;
  EXPECT_LE(acosErr.Value, kAtanBound) << acosErr.X;
}

// ---- Angle helpers ---------------------------------------------------------------------------

TEST(FPMathTest, DeltaAngleTakesTheShortArc) {
  const int64_t rad = 65536, twoPi = simkit::FPConst::PiTwo.RawValue;
  struct Case { int64_t from, to, delta; };
  const Case cases[] = {
      {0, rad, rad},
      {rad, 0, -rad},
      {3 * rad, -3 * rad, 6 * -rad + twoPi},  // across +-Pi: +0.28 rad, not -6
      {-3 * rad, 3 * rad, 6 * rad - twoPi},
      {0, kPi, kPi},
      {kPi, 0, kPi},                            // exactly opposite: +Pi both ways
      {0, -kPi, kPi},
      {5 * twoPi + 7, -3 * twoPi + 2, -5},
      // Any raw values: to - from would wrap here, the normalized difference does not.
      {kMin, kMax, static_cast<int64_t>(((static_cast<__int128>(kMax) - kMin) % twoPi))},
      {kMax, kMin, -static_cast<int64_t>(((static_cast<__int128>(kMax) - kMin) % twoPi))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    int64_t want = FPMath::NormalizeRadians(R(c.delta)).RawValue;
    EXPECT_EQ(FPMath::DeltaAngle(R(c.from), R(c.to)).RawValue, want);
  }
}

TEST(FPMathTest, LerpAngleAndMoveTowardsAngleCases) {
  const int64_t rad = 65536;
  struct Case { int64_t from, to, t, lerp; };
  const Case lerps[] = {
      {0, 2 * rad, 32768, rad},
      {3 * rad, -3 * rad, 32768, kPi},          // halfway along the 0.28 rad arc across Pi
      {3 * rad, -3 * rad, 3 * rad, -3 * rad},   // t clamped to 1
      {3 * rad, -3 * rad, -rad, 3 * rad},       // and to 0
      {kMax, kMax - 10 * rad, 65536, FPMath::NormalizeRadians(R(kMax - 10 * rad)).RawValue},
      {0, -1, 32768, -1},                       // the FP multiply rounds toward -inf
      {0, 1, 32768, 0},
  };
  for (const Case& c : lerps) {
    EXPECT_EQ(FPMath::LerpAngle(R(c.from), R(c.to), R(c.t)).RawValue, c.lerp) << c.from << " -> " << c.to;
  }

  struct MoveCase { int64_t current, target, maxDelta, result; };
  const MoveCase moves[] = {
      {0, rad, rad / 4, rad / 4},
      {rad, 0, rad / 4, 3 * rad / 4},
      {3 * rad, -3 * rad, 6554, 3 * rad + 6554},  // 0.1 rad the short way, toward Pi
      {3 * rad, -3 * rad, rad, -3 * rad},         // reaches the target, never past it
      {3 * rad, -3 * rad, kMax, -3 * rad},
      {rad, 2 * rad, -rad, rad},                  // a negative step does not move
      {0, kPi, 1, 1},                             // opposite: turns the positive way
      {kPi, kPi - 1 + 2 * simkit::FPConst::PiTwo.RawValue, 5, kPi - 1},
  };
  for (const MoveCase& c : moves) {
    EXPECT_EQ(FPMath::MoveTowardsAngle(R(c.current), R(c.target), R(c.maxDelta)).RawValue, c.result)
        << c.current << " -> " << c.target;
  }
}

// The rules turn a body with rotation = LerpAngle(rotation, target, 20 * dt) every tick: across the
// +-Pi seam it must keep turning the short way and settle on the target without overshooting.
TEST(FPMathTest, LerpAngleTurnSettlesAcrossTheSeam) {
  const FP factor = FP::FromInt(20) * FP::FromRaw(65536 / 60);  // 20 x dt at 60 ticks per second
  const FP target = R(-3 * 65536);
  FP rotation = R(3 * 65536);
  int64_t distance = FPMath::DeltaAngle(rotation, target).RawValue;  // +0.28 rad
  for (int tick = 0; tick < 60; ++tick) {
    rotation = FPMath::LerpAngle(rotation, target, factor);
    int64_t next = FPMath::DeltaAngle(rotation, target).RawValue;
    ASSERT_GE(next, 0) << tick;  // never past the target
    ASSERT_LE(next, distance) << tick;
    distance = next;
  }
  // With t = 0.333 a step below 1 raw floors to 0, so it stops within 3 raw (5e-5 rad).
  EXPECT_LE(distance, 3);
}

// ---- FPVector2 rotation and angles -----------------------------------------------------------

TEST(FPMathTest, VectorRotateCases) {
  const int64_t one = 65536, halfPi = simkit::FPConst::PiHalf.RawValue;
  struct Case { FPVector2 v; int64_t angle; FPVector2 result; };
  const Case cases[] = {
      {FPVector2::Up(), 102944, {R(-one), R(0)}},  // counter-clockwise; 102944 is pi/2 rounded
      {FPVector2::Up(), -102944, {R(one), R(0)}},
      {FPVector2::Right(), 102944, {R(0), R(one)}},
      // FPConst::PiHalf is 0.708 raw short of pi/2, and the rotation shows it: cos = 1 raw.
      {FPVector2::Up(), halfPi, {R(-one), R(1)}},
      {FPVector2::Right(), halfPi, {R(1), R(one)}},
      {FPVector2::Right(), kPi, {R(-one), R(0)}},
      {{R(3 * one), R(4 * one)}, 0, {R(3 * one), R(4 * one)}},
      {{R(3 * one), R(4 * one)}, kPi, {R(-3 * one), R(-4 * one)}},
      // (1, 0) by 1 rad is (Cos(1), Sin(1)); a long vector scales them exactly (no FP multiply wrap).
      {FPVector2::Right(), one, {R(35409), R(55147)}},
      {{R(int64_t{1} << 40), R(0)}, one, {R(35409LL << 24), R(55147LL << 24)}},
      {{R(1), R(0)}, one, {R(1), R(1)}},  // 0.54 and 0.84 raw round to nearest, not down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.X.RawValue << ", " << c.v.Y.RawValue << " by " << c.angle);
    FPVector2 got = FPVector2::Rotate(c.v, R(c.angle));
    EXPECT_EQ(got.X.RawValue, c.result.X.RawValue);
    EXPECT_EQ(got.Y.RawValue, c.result.Y.RawValue);
    EXPECT_EQ(FPVector2::Rotate(-c.v, R(c.angle)), -got);  // rounding is symmetric
  }
}

TEST(FPMathTest, VectorAngleCases) {
  const FPVector2 right = FPVector2::Right(), up = FPVector2::Up();
  struct Case { FPVector2 a, b; int64_t unsignedAngle, signedAngle; };
  const Case cases[] = {
      {right, up, 102944, 102944},
      {up, right, 102944, -102944},
      {right, -right, kPi, kPi},
      {right, right, 0, 0},
      {right, {R(65536), R(-65536)}, 51472, -51472},
      {{}, up, 0, 0},                                  // zero vector
      {{R(1), R(0)}, {R(0), R(1)}, 102944, 102944},    // raw 1 long: FP Dot/Cross would be 0
      {{R(1), R(0)}, {R(-1), R(-1)}, 154416, -154416},
      // Products of 2^126: the exact dot of these reaches 2^127.
      {{R(kMin), R(kMin)}, {R(kMin), R(kMin)}, 0, 0},
      {{R(kMin), R(kMin)}, {R(kMax), R(kMax)}, kPi, kPi},
      {{R(kMin), R(0)}, {R(0), R(kMin)}, 102944, 102944},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.X.RawValue << ", " << c.a.Y.RawValue << " to " << c.b.X.RawValue
                                    << ", " << c.b.Y.RawValue);
    EXPECT_EQ(FPVector2::Radians(c.a, c.b).RawValue, c.unsignedAngle);
    EXPECT_EQ(FPVector2::RadiansSigned(c.a, c.b).RawValue, c.signedAngle);
  }
}

// ---- Determinism -----------------------------------------------------------------------------

// Replays depend on these bits never changing: a fold of the outputs over fixed inputs must match
// in every build (this runs in both the optimized and the sanitizer build).
TEST(FPMathTest, OutputsAreStableBitForBit) {
  uint64_t h = 14695981039346656037ULL;
  auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ULL; };
  std::vector<int64_t> inputs = StratifiedInputs(15, 40, 4000, 1 << 20);
  for (size_t i = 0; i < inputs.size(); ++i) {
    FP x = R(inputs[i]), y = R(inputs[(i * 7919) % inputs.size()]);
    mix(FPMath::Sin(x).RawValue);
    mix(FPMath::Cos(x).RawValue);
    mix(FPMath::Tan(x).RawValue);
    mix(FPMath::Atan2(y, x).RawValue);
    mix(FPMath::Asin(R(inputs[i] % 70000)).RawValue);
    mix(FPMath::Acos(R(inputs[i] % 70000)).RawValue);
  }
  EXPECT_EQ(h, 173409768044625842ULL);
}
