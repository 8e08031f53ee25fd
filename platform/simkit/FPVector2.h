#pragma once
// Two-component fixed-point vector; all arithmetic is FP arithmetic (wrapping, deterministic).
#include "FP.h"

namespace simkit {

struct FPVector2 {
  FP X;
  FP Y;

  static constexpr FPVector2 Zero() { return {}; }
  static constexpr FPVector2 One() { return {FPConst::_1, FPConst::_1}; }
  static constexpr FPVector2 Up() { return {FPConst::_0, FPConst::_1}; }
  static constexpr FPVector2 Right() { return {FPConst::_1, FPConst::_0}; }

  constexpr bool operator==(const FPVector2&) const = default;

  friend constexpr FPVector2 operator+(FPVector2 a, FPVector2 b) { return {a.X + b.X, a.Y + b.Y}; }
  friend constexpr FPVector2 operator-(FPVector2 a, FPVector2 b) { return {a.X - b.X, a.Y - b.Y}; }
  friend constexpr FPVector2 operator-(FPVector2 a) { return {-a.X, -a.Y}; }
  friend constexpr FPVector2 operator*(FPVector2 a, FP s) { return {a.X * s, a.Y * s}; }
  friend constexpr FPVector2 operator*(FP s, FPVector2 a) { return {a.X * s, a.Y * s}; }
  friend constexpr FPVector2 operator/(FPVector2 a, FP s) { return {a.X / s, a.Y / s}; }
  constexpr FPVector2& operator+=(FPVector2 b) { return *this = *this + b; }
  constexpr FPVector2& operator-=(FPVector2 b) { return *this = *this - b; }
  constexpr FPVector2& operator*=(FP s) { return *this = *this * s; }

  static constexpr FP Dot(FPVector2 a, FPVector2 b) { return a.X * b.X + a.Y * b.Y; }
  // z of the 3D cross product: positive when b lies counter-clockwise of a.
  static constexpr FP Cross(FPVector2 a, FPVector2 b) { return a.X * b.Y - a.Y * b.X; }
  constexpr FP SqrMagnitude() const { return X * X + Y * Y; }
  FP Magnitude() const;
  // Unit vector in the same direction; the zero vector stays zero.
  FPVector2 Normalized() const;
  static FP Distance(FPVector2 a, FPVector2 b) { return (a - b).Magnitude(); }
  static constexpr FP DistanceSquared(FPVector2 a, FPVector2 b) { return (a - b).SqrMagnitude(); }
  // Distance(a, b) <= limit and Distance(a, b) < limit, the same answers without the square root.
  static constexpr bool DistanceAtMost(FPVector2 a, FPVector2 b, FP limit) {
    return FPMath::SqrtAtMost(DistanceSquared(a, b), limit);
  }
  static constexpr bool DistanceBelow(FPVector2 a, FPVector2 b, FP limit) {
    return limit.RawValue > 0 && FPMath::SqrtAtMost(DistanceSquared(a, b), FP::FromRaw(limit.RawValue - 1));
  }
  // Shortened to maxLength when longer.
  static FPVector2 ClampMagnitude(FPVector2 v, FP maxLength);
  static FPVector2 MoveTowards(FPVector2 current, FPVector2 target, FP maxDistance);
  static constexpr FPVector2 Lerp(FPVector2 a, FPVector2 b, FP t) {
    return {FPMath::Lerp(a.X, b.X, t), FPMath::Lerp(a.Y, b.Y, t)};
  }
  static constexpr FPVector2 LerpUnclamped(FPVector2 a, FPVector2 b, FP t) {
    return {FPMath::LerpUnclamped(a.X, b.X, t), FPMath::LerpUnclamped(a.Y, b.Y, t)};
  }

  // Counter-clockwise rotation by `radians`, with FPMath::Sin/Cos: Rotate(Up(), raw 102944) is
  // exactly (-1, 0) (102944 = pi/2 rounded, what Atan2 returns for the +y axis); FPConst::PiHalf
  // (102943) is 0.708 raw short of pi/2, so it gives (-1, raw 1). Each component is x*cos - y*sin
  // (or x*sin + y*cos) summed exactly in 128 bits and rounded to nearest once; a result beyond the
  // 64-bit range wraps, like FP arithmetic.
  static FPVector2 Rotate(FPVector2 v, FP radians);
  // Unsigned angle between a and b in [0, Pi], and the signed angle from a to b in (-Pi, Pi]
  // (counter-clockwise positive), as FPMath::Atan2 of the exact 128-bit cross and dot products, so
  // neither tiny nor huge vectors lose the angle. An angle with a zero vector is 0.
  static FP Radians(FPVector2 a, FPVector2 b);
  static FP RadiansSigned(FPVector2 a, FPVector2 b);
};

}  // namespace simkit
