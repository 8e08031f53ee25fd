#pragma once
// Deterministic fixed-point number: signed 64-bit raw value with 16 fraction bits (raw 65536 = 1.0).
//
// Every operation is integer-only and gives the same bits on every machine, compiler and flag set:
// - add, subtract, negate and multiply wrap in two's complement (computed through unsigned or
//   __int128 arithmetic, so overflow is defined behaviour, never a trap);
// - multiply is the 128-bit product shifted right by 16 (arithmetic shift, so it rounds toward -inf);
// - divide is (a << 16) / b in 128 bits, truncated toward zero; a quotient beyond 64 bits saturates
//   to INT64_MAX or INT64_MIN, and so does a division by zero (by the dividend's sign; 0 / 0 = 0);
// - Sqrt is the floor of the exact root (integer square root of raw << 16); negative input gives 0.
// Constants are the exact values truncated toward zero (Pi/2 = raw 102943).
#include <compare>
#include <cstdint>
#include <limits>

namespace simkit {

struct FP {
  int64_t RawValue = 0;

  static constexpr int Precision = 16;
  static constexpr int64_t RawOne = int64_t{1} << Precision;

  static constexpr FP FromRaw(int64_t raw) { return FP{raw}; }
  static constexpr FP FromInt(int64_t value) {
    return FP{static_cast<int64_t>(static_cast<uint64_t>(value) << Precision)};
  }
  // Client edge only (display and touch input): value x 65536 in single precision, truncated toward
  // zero. The simulation never converts from or to floating point.
  static FP FromFloat(float value) { return FP{static_cast<int64_t>(value * 65536.0f)}; }
  float AsFloat() const { return static_cast<float>(RawValue) / 65536.0f; }
  double AsDouble() const { return static_cast<double>(RawValue) / 65536.0; }
  // Integer part, rounded toward -inf (raw >> 16).
  constexpr int64_t AsLong() const { return RawValue >> Precision; }
  constexpr int32_t AsInt() const { return static_cast<int32_t>(RawValue >> Precision); }

  constexpr auto operator<=>(const FP&) const = default;

  constexpr FP operator-() const { return FP{static_cast<int64_t>(0 - static_cast<uint64_t>(RawValue))}; }
  constexpr FP operator+() const { return *this; }
  friend constexpr FP operator+(FP a, FP b) {
    return FP{static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) + static_cast<uint64_t>(b.RawValue))};
  }
  friend constexpr FP operator-(FP a, FP b) {
    return FP{static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) - static_cast<uint64_t>(b.RawValue))};
  }
  friend constexpr FP operator*(FP a, FP b) {
    return FP{static_cast<int64_t>((static_cast<__int128>(a.RawValue) * b.RawValue) >> Precision)};
  }
  friend constexpr FP operator/(FP a, FP b) { return FP{DivRaw(a.RawValue, b.RawValue)}; }
  // Remainder of the raw values, sign of the dividend; x % 0 gives 0 instead of trapping.
  friend constexpr FP operator%(FP a, FP b) {
    if (b.RawValue == 0 || b.RawValue == -1) return FP{0};
    return FP{a.RawValue % b.RawValue};
  }
  // Integer operands multiply and divide the value directly (no 16-bit shift).
  friend constexpr FP operator*(FP a, int64_t b) {
    return FP{static_cast<int64_t>(static_cast<uint64_t>(a.RawValue) * static_cast<uint64_t>(b))};
  }
  friend constexpr FP operator*(int64_t a, FP b) { return b * a; }
  friend constexpr FP operator/(FP a, int64_t b) {
    if (b == 0) return FP{a.RawValue > 0 ? Max : a.RawValue < 0 ? Min : 0};
    if (b == -1) return -a;
    return FP{a.RawValue / b};
  }

  constexpr FP& operator+=(FP b) { return *this = *this + b; }
  constexpr FP& operator-=(FP b) { return *this = *this - b; }
  constexpr FP& operator*=(FP b) { return *this = *this * b; }
  constexpr FP& operator/=(FP b) { return *this = *this / b; }

  static constexpr int64_t Max = std::numeric_limits<int64_t>::max();
  static constexpr int64_t Min = std::numeric_limits<int64_t>::min();

  // (a << 16) / b with the saturation rules above.
  static constexpr int64_t DivRaw(int64_t a, int64_t b) {
    if (b == 0) return a > 0 ? Max : a < 0 ? Min : 0;
    // a << 16 fits 64 bits: the same truncated quotient without 128-bit division, never saturated.
    constexpr int64_t kNarrow = int64_t{1} << (63 - Precision);
    if (a > -kNarrow && a < kNarrow) return (a * RawOne) / b;
    __int128 q = (static_cast<__int128>(a) * RawOne) / b;
    if (q > Max) return Max;
    if (q < Min) return Min;
    return static_cast<int64_t>(q);
  }
};

// Named constants (raw values truncated toward zero).
namespace FPConst {
inline constexpr FP _0 = FP::FromRaw(0);
inline constexpr FP _1 = FP::FromRaw(65536);
inline constexpr FP _2 = FP::FromRaw(131072);
inline constexpr FP _0_50 = FP::FromRaw(32768);
inline constexpr FP Minus1 = FP::FromRaw(-65536);
inline constexpr FP Pi = FP::FromRaw(205887);
inline constexpr FP PiHalf = FP::FromRaw(102943);
inline constexpr FP PiTwo = FP::FromRaw(411774);
inline constexpr FP Rad2Deg = FP::FromRaw(3754936);  // 57.29577951...
inline constexpr FP Deg2Rad = FP::FromRaw(1143);     // 0.01745329...
inline constexpr FP UseableMax = FP::FromRaw(std::numeric_limits<int64_t>::max());
inline constexpr FP UseableMin = FP::FromRaw(std::numeric_limits<int64_t>::min());
}  // namespace FPConst

namespace FPMath {

constexpr FP Abs(FP v) { return v.RawValue < 0 ? -v : v; }
constexpr FP Min(FP a, FP b) { return a < b ? a : b; }
constexpr FP Max(FP a, FP b) { return a > b ? a : b; }
constexpr FP Clamp(FP v, FP lo, FP hi) { return v < lo ? lo : v > hi ? hi : v; }
constexpr FP Clamp01(FP v) { return Clamp(v, FPConst::_0, FPConst::_1); }
constexpr int Sign(FP v) { return v.RawValue > 0 ? 1 : v.RawValue < 0 ? -1 : 0; }
// Rounded toward -inf / +inf to whole numbers.
constexpr FP Floor(FP v) { return FP::FromRaw(v.RawValue & ~(FP::RawOne - 1)); }
constexpr FP Ceiling(FP v) { return -Floor(-v); }

// Floor of the exact square root; 0 for negative input.
FP Sqrt(FP v);
// Integer square root (floor) of a 128-bit unsigned value.
uint64_t ISqrt128(unsigned __int128 n);
// Sqrt(v) <= limit, decided without the root: Sqrt(v) is the floor of the root of raw v << 16, and
// a floor is at most limit exactly when the value is below limit + 1 raw, squared.
constexpr bool SqrtAtMost(FP v, FP limit) {
  if (limit.RawValue < 0) return false;
  if (v.RawValue <= 0) return true;
  using U128 = unsigned __int128;
  const U128 next = static_cast<U128>(limit.RawValue) + 1;  // at most 2^63: its square fits
  return (static_cast<U128>(v.RawValue) << FP::Precision) < next * next;
}

// a + (b - a) * t with t clamped to [0, 1].
constexpr FP Lerp(FP a, FP b, FP t) { return a + (b - a) * Clamp01(t); }
constexpr FP LerpUnclamped(FP a, FP b, FP t) { return a + (b - a) * t; }
// Moves current toward target by at most maxDelta, never past it.
constexpr FP MoveTowards(FP current, FP target, FP maxDelta) {
  FP diff = target - current;
  if (Abs(diff) <= maxDelta) return target;
  return diff.RawValue > 0 ? current + maxDelta : current - maxDelta;
}
// Angle in radians wrapped into (-Pi, Pi].
constexpr FP NormalizeRadians(FP angle) {
  int64_t r = angle.RawValue % FPConst::PiTwo.RawValue;
  if (r > FPConst::Pi.RawValue) r -= FPConst::PiTwo.RawValue;
  if (r <= -FPConst::Pi.RawValue) r += FPConst::PiTwo.RawValue;
  return FP::FromRaw(r);
}

}  // namespace FPMath
}  // namespace simkit
