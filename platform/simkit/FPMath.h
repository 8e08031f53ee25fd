#pragma once
// Trigonometry and angle helpers on FP.
//
// Angles are radians held as FP (raw 65536 = 1 rad). Everything here works on the raw integers
// alone (64- and 128-bit integer arithmetic and literal constants; no float, double or long double
// anywhere), so every result is the same bits on every machine, compiler and optimisation level.
//
// Error bounds are in raw units (1/65536) against the exact mathematical function of the exact input
// value (raw / 65536), for every 64-bit input unless said otherwise. Results are rounded to nearest
// on their magnitude (ties away from zero), so odd functions are exactly odd, Sin(-x) == -Sin(x),
// wherever no saturated or clamped value is involved.
#include <cstdint>

#include "FP.h"

namespace simkit::FPMath {

// sin and cos of x radians. |Sin(x) - 65536 sin(x)| <= 0.5 + 2^-20 raw, likewise for Cos: the
// result is the nearest raw value to an approximation accurate to about 2^-30 raw.
// Range reduction multiplies |raw| by 2/pi held to 128 bits, which gives the angle within the turn
// to about 2^-61 rad for every input up to |x| = 2^47 rad, so huge inputs are as exact as small
// ones. Sin(0) = 0, Cos(0) = 1, and |result| <= 1.
FP Sin(FP x);
FP Cos(FP x);

// tan of x radians.
// - While |tan x| < 2^32 (raw 2^48): |Tan(x) - 65536 tan(x)| <= 1 + 2^-26 * |65536 tan(x)| raw
//   (relative error below 2^-26 for results above 2^26 raw, absolute error below 1 raw under it).
// - Near a pole, once |tan x| >= 2^32 (x within about 2^-32 rad of an odd multiple of pi/2), the
//   value can no longer be told reliably from the reduced angle (about 2^-61 rad exact), so the result
//   saturates: FP::Max when tan x > 0 (x just below the pole), FP::Min when tan x < 0 (just above).
//   The test is made on the computed sine and cosine (|sin| >= 2^32 |cos|), so within a relative
//   2^-26 of the 2^32 threshold either the bounded value or the saturated one may come out.
// Non-saturated results are therefore always below 2^48 raw in magnitude.
FP Tan(FP x);

// Angle of the point (x, y) from the +x axis, counter-clockwise positive, in (-Pi, Pi] where
// Pi is FPConst::Pi (raw 205887); Atan2(0, 0) = 0. Works for every pair of 64-bit raw values,
// INT64_MIN included (only the ratio of the raw values matters).
// |Atan2(y, x) - 65536 atan2(y, x)| <= 0.5 + 2^-9 raw, except that with y < 0 a result that would
// round to -205887 (= -Pi, outside the range) is returned as -205886, within 1.42 raw of the
// true angle; so within 1.5 raw for every input.
// Exact axes: Atan2(0, +x) = 0, Atan2(0, -x) = 205887 (Pi), Atan2(+-y, 0) = +-102944 (pi/2
// rounded to nearest; the truncated constant FPConst::PiHalf is 102943).
FP Atan2(FP y, FP x);
// The same on 128-bit values of any common scale (for angles from exact dot and cross products);
// every 128-bit pair is accepted, and the same bounds hold.
FP Atan2Wide(__int128 y, __int128 x);
// atan(x) = Atan2(x, 1), in (-pi/2, pi/2): within 0.5 + 2^-9 raw.
FP Atan(FP x);

// asin and acos with the input clamped to [-1, 1] first (raw [-65536, 65536]).
// Within 0.5 + 2^-9 raw of asin/acos of the clamped value; Asin in [-102944, 102944],
// Acos in [0, 205887]: Asin(+-1) = +-102944, Acos(1) = 0, Acos(0) = 102944, Acos(-1) = 205887.
FP Asin(FP x);
FP Acos(FP x);

// Angle helpers. Angles are equal when their raw values differ by a multiple of raw 2Pi (411774,
// the period NormalizeRadians wraps by); all arithmetic is exact on raw values, and any 64-bit inputs
// are accepted (each angle is normalized before it is subtracted, so nothing overflows).

// Signed shortest-arc angle from `from` to `to`, in (-Pi, Pi]; exactly opposite angles give +Pi.
constexpr FP DeltaAngle(FP from, FP to) { return NormalizeRadians(NormalizeRadians(to) - NormalizeRadians(from)); }

// Shortest-arc interpolation: NormalizeRadians(from + DeltaAngle(from, to) * Clamp01(t)).
// The step is an FP multiply (rounded toward -inf), so it never overshoots `to`; t = 0 gives
// NormalizeRadians(from), t >= 1 gives NormalizeRadians(to).
constexpr FP LerpAngle(FP from, FP to, FP t) {
  return NormalizeRadians(NormalizeRadians(from) + DeltaAngle(from, to) * Clamp01(t));
}

// Turns `current` toward `target` along the shortest arc by at most maxDelta, never past it; the
// result is normalized into (-Pi, Pi]. When |DeltaAngle| <= maxDelta it returns
// NormalizeRadians(target). A negative maxDelta counts as 0 (it never turns away from the target).
constexpr FP MoveTowardsAngle(FP current, FP target, FP maxDelta) {
  FP from = NormalizeRadians(current);
  if (maxDelta.RawValue <= 0) return from;
  FP delta = DeltaAngle(current, target);
  if (Abs(delta) <= maxDelta) return NormalizeRadians(target);
  // Here maxDelta < |delta| <= Pi, so the sum stays far from overflow.
  return NormalizeRadians(delta.RawValue > 0 ? from + maxDelta : from - maxDelta);
}

}  // namespace simkit::FPMath
