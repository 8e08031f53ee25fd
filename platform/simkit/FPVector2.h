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
  // Shortened to maxLength when longer.
  static FPVector2 ClampMagnitude(FPVector2 v, FP maxLength);
  static FPVector2 MoveTowards(FPVector2 current, FPVector2 target, FP maxDistance);
  static constexpr FPVector2 Lerp(FPVector2 a, FPVector2 b, FP t) {
    return {FPMath::Lerp(a.X, b.X, t), FPMath::Lerp(a.Y, b.Y, t)};
  }
  static constexpr FPVector2 LerpUnclamped(FPVector2 a, FPVector2 b, FP t) {
    return {FPMath::LerpUnclamped(a.X, b.X, t), FPMath::LerpUnclamped(a.Y, b.Y, t)};
  }
};

}  // namespace simkit
