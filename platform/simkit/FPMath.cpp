#include "FPMath.h"

#include <bit>
#include <cstddef>
#include <iterator>

namespace simkit::FPMath {

namespace {

using U128 = unsigned __int128;

// ---- Sine and cosine --------------------------------------------------------------------------
//
// An angle is first turned into a fraction of a whole turn, as a 64-bit integer in units of 2^-64
// turn: the top three bits are the octant (pi/4 each), the other 61 the position inside it. Inside
// an octant the angle from the nearest axis, z in [0, pi/4], goes to a sine or cosine series in
// Q62 (raw 2^62 = 1.0) unsigned integers.

// floor(2/pi * 2^128): 2/pi to 128 bits, so that 1/(2 pi) = (2/pi) / 4.
constexpr uint64_t kTwoOverPiHi = 0xA2F9836E4E441529ULL;
constexpr uint64_t kTwoOverPiLo = 0xFC2757D1F534DDC0ULL;
// floor(pi/4 * 2^64).
constexpr uint64_t kQuarterPiQ64 = 0xC90FDAA22168C234ULL;

constexpr int kQ = 62;
constexpr uint64_t kOneQ62 = uint64_t{1} << kQ;
constexpr uint64_t kOctant = uint64_t{1} << 61;  // one octant in turn units
constexpr uint64_t kQuarterTurn = uint64_t{1} << 62;

// Turn fraction of raw / 65536 radians (units of 2^-64 turn, modulo a whole turn).
// |raw| / (65536 * 2 pi) turns = |raw| * (2/pi * 2^128) / 2^146, so the fraction is bits 82..145 of
// the 192-bit product. The truncated constant costs at most |raw| * 2^-146 < 2^-83 turn and the
// final truncation less than 2^-64 turn; negative inputs negate the fraction, which keeps Sin odd
// and Cos even bit for bit.
uint64_t TurnFraction(int64_t raw) {
  uint64_t u = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  U128 lo = static_cast<U128>(u) * kTwoOverPiLo;
  // u * hi < 2^127, so adding the carry word cannot overflow.
  U128 hi = static_cast<U128>(u) * kTwoOverPiHi + (lo >> 64);
  uint64_t f = static_cast<uint64_t>(hi >> 18);
  return raw < 0 ? 0 - f : f;
}

constexpr uint64_t MulQ62(uint64_t a, uint64_t b) { return static_cast<uint64_t>((static_cast<U128>(a) * b) >> kQ); }

struct Reduced {
  unsigned Octant;  // 0..7
  uint64_t Z;       // angle from the nearest axis, Q62 radians in [0, pi/4]
};

// Octant o covers [o, o+1) * pi/4. In even octants z is the distance past the axis below, in odd
// ones the distance to the axis above, so that z is always in [0, pi/4].
Reduced Reduce(uint64_t turn) {
  unsigned octant = static_cast<unsigned>(turn >> 61);
  uint64_t w = turn & (kOctant - 1);
  if (octant & 1) w = kOctant - w;
  // z = w / 2^61 * pi/4, in Q62: w * (pi/4 * 2^64) / 2^63 (w <= 2^61, product < 2^125).
  return {octant, static_cast<uint64_t>((static_cast<U128>(w) * kQuarterPiQ64) >> 63)};
}

// Taylor series in nested form, sin z = z (1 - z^2/(2*3) (1 - z^2/(4*5) (1 - ...))), through z^11;
// every factor stays in [0, 1] for z <= pi/4, so unsigned Q62 never goes negative. The dropped
// term is below z^13/13! < 2^-37 and the truncations add a few units of 2^-62.
uint64_t SinQ62(uint64_t z) {
  uint64_t z2 = MulQ62(z, z);
  uint64_t t = kOneQ62 - z2 / (10 * 11);
  t = kOneQ62 - MulQ62(z2 / (8 * 9), t);
  t = kOneQ62 - MulQ62(z2 / (6 * 7), t);
  t = kOneQ62 - MulQ62(z2 / (4 * 5), t);
  t = kOneQ62 - MulQ62(z2 / (2 * 3), t);
  return MulQ62(z, t);
}

// cos z = 1 - z^2/(1*2) (1 - z^2/(3*4) (1 - ...)), through z^12 (dropped term < 2^-41).
uint64_t CosQ62(uint64_t z) {
  uint64_t z2 = MulQ62(z, z);
  uint64_t t = kOneQ62 - z2 / (11 * 12);
  t = kOneQ62 - MulQ62(z2 / (9 * 10), t);
  t = kOneQ62 - MulQ62(z2 / (7 * 8), t);
  t = kOneQ62 - MulQ62(z2 / (5 * 6), t);
  t = kOneQ62 - MulQ62(z2 / (3 * 4), t);
  return kOneQ62 - MulQ62(z2 / (1 * 2), t);
}

// In octants 1, 2, 5 and 6 the angle is within pi/4 of the y axis, where sin(angle) = +-cos(z).
constexpr bool NearYAxis(unsigned octant) { return ((octant + 1) & 2) != 0; }

// Sine of a turn fraction, in raw units rounded to nearest.
int64_t SinOfTurn(uint64_t turn) {
  Reduced r = Reduce(turn);
  uint64_t v = NearYAxis(r.Octant) ? CosQ62(r.Z) : SinQ62(r.Z);
  int64_t raw = static_cast<int64_t>((v + (uint64_t{1} << (kQ - FP::Precision - 1))) >> (kQ - FP::Precision));
  return r.Octant >= 4 ? -raw : raw;
}

// ---- Arctangent -------------------------------------------------------------------------------
//
// Atan2 folds (x, y) onto the first octant, 0 <= a <= b, evaluates atan(a / b) in Q30 radians and
// unfolds: b < a mirrors across pi/4, x < 0 across pi/2, y < 0 across 0.

constexpr int kAtanQ = 30;
constexpr int64_t kPiQ30 = 3373259426;      // round(pi * 2^30)
constexpr int64_t kHalfPiQ30 = 1686629713;  // round(pi/2 * 2^30)

// atan(r) = r * P(r^2) on [0, 1], P of degree 8: a Chebyshev fit of atan(sqrt(s)) / sqrt(s) on
// s in [0, 1], coefficients round(c * 2^30), highest degree first. Evaluated in Q30 as below, the
// error in atan is under 1.6e-8 rad (0.0011 raw).
constexpr int64_t kAtanPoly[] = {
    2970274, -16891300, 45244929, -80067369, 114013887, -152447693, 214661091, -357910756, 1073741804,
};

// atan(a / b) in Q30 radians for 0 <= a <= b, b > 0.
int64_t AtanRatioQ30(uint64_t a, uint64_t b) {
  // Normalize so b has its top bit set (a <= b keeps a in range), then divide the top 33 bits:
  // the rounded ratio comes out in Q30 within 2^-30 of a / b.
  int shift = std::countl_zero(b);
  b <<= shift;
  a <<= shift;
  uint64_t d = b >> 31;                              // [2^32, 2^33)
  uint64_t r = (((a >> 31) << kAtanQ) + d / 2) / d;  // Q30 in [0, 2^30]; numerator < 2^63
  int64_t s = static_cast<int64_t>((r * r) >> kAtanQ);
  int64_t p = kAtanPoly[0];
  for (size_t i = 1; i < std::size(kAtanPoly); ++i) p = kAtanPoly[i] + ((p * s) >> kAtanQ);
  return (static_cast<int64_t>(r) * p) >> kAtanQ;
}

// Atan2 from signs and magnitudes, in raw units; see Atan2 for the rules.
int64_t Atan2Raw(bool yNegative, uint64_t ay, bool xNegative, uint64_t ax) {
  if (ay == 0 && ax == 0) return 0;
  int64_t t = ay <= ax ? AtanRatioQ30(ay, ax) : kHalfPiQ30 - AtanRatioQ30(ax, ay);
  if (xNegative) t = kPiQ30 - t;
  int64_t raw = (t + (int64_t{1} << (kAtanQ - FP::Precision - 1))) >> (kAtanQ - FP::Precision);
  if (!yNegative) return raw;
  // -Pi itself is outside (-Pi, Pi]: the nearest allowed value keeps the sign of y.
  return raw >= FPConst::Pi.RawValue ? 1 - FPConst::Pi.RawValue : -raw;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

FP Sin(FP x) { return FP::FromRaw(SinOfTurn(TurnFraction(x.RawValue))); }

// cos(angle) = sin(angle + a quarter turn), exact on the turn fraction.
FP Cos(FP x) { return FP::FromRaw(SinOfTurn(TurnFraction(x.RawValue) + kQuarterTurn)); }

FP Tan(FP x) {
  Reduced r = Reduce(TurnFraction(x.RawValue));
  uint64_t s = SinQ62(r.Z), c = CosQ62(r.Z);
  // Near the y axis tan = +-cos z / sin z, near the x axis +-sin z / cos z; the sign is negative in
  // the second and fourth quadrants (octants 2, 3, 6, 7).
  uint64_t num = NearYAxis(r.Octant) ? c : s;
  uint64_t den = NearYAxis(r.Octant) ? s : c;
  bool negative = (r.Octant & 2) != 0;
  if ((static_cast<U128>(den) << 32) <= num) return FP::FromRaw(negative ? FP::Min : FP::Max);
  // num / den < 2^32, so the rounded raw quotient is below 2^48.
  int64_t raw = static_cast<int64_t>(((static_cast<U128>(num) << FP::Precision) + den / 2) / den);
  return FP::FromRaw(negative ? -raw : raw);
}

FP Atan2(FP y, FP x) {
  return FP::FromRaw(Atan2Raw(y.RawValue < 0, Magnitude(y.RawValue), x.RawValue < 0, Magnitude(x.RawValue)));
}

FP Atan2Wide(__int128 y, __int128 x) {
  U128 ay = y < 0 ? 0 - static_cast<U128>(y) : static_cast<U128>(y);
  U128 ax = x < 0 ? 0 - static_cast<U128>(x) : static_cast<U128>(x);
  // Only the ratio matters: drop low bits until both fit in 64 (the smaller keeps its sign flag even
  // if it drops to 0, so the quadrant stays right).
  uint64_t high = static_cast<uint64_t>((ay | ax) >> 64);
  int shift = high == 0 ? 0 : 64 - std::countl_zero(high);
  return FP::FromRaw(
      Atan2Raw(y < 0, static_cast<uint64_t>(ay >> shift), x < 0, static_cast<uint64_t>(ax >> shift)));
}

FP Atan(FP x) { return FP::FromRaw(Atan2Raw(x.RawValue < 0, Magnitude(x.RawValue), false, FP::RawOne)); }

namespace {

// (sin, cos) of asin(v) for clamped v as a pair of integers in a common scale of 2^31:
// y = v * 2^15 and x = floor(sqrt(65536^2 - v^2) * 2^15), both at most 2^31 (exact but for the
// floor of the root, under 2^-31 relative to the larger).
struct UnitPair {
  bool Negative;
  uint64_t Y;
  uint64_t X;
};
UnitPair SinCosOfAsin(FP v) {
  int64_t c = Clamp(v, FPConst::Minus1, FPConst::_1).RawValue;
  uint64_t m = Magnitude(c);
  uint64_t rest = (uint64_t{1} << 32) - m * m;  // 65536^2 - v^2, in [0, 2^32]
  return {c < 0, m << 15, ISqrt128(static_cast<U128>(rest) << 30)};
}

}  // namespace

FP Asin(FP x) {
  UnitPair p = SinCosOfAsin(x);
  return FP::FromRaw(Atan2Raw(p.Negative, p.Y, false, p.X));
}

FP Acos(FP x) {
  UnitPair p = SinCosOfAsin(x);
  return FP::FromRaw(Atan2Raw(false, p.X, p.Negative, p.Y));
}

}  // namespace simkit::FPMath
