/*
 * Builds component-wise 3D arithmetic on FP, where the dot, cross and squared length sum FP
 * products that are each rounded before the addition, and converts to and from the 2D ground
 * plane.
 */
#pragma once
// Three-component fixed-point vector.
#include "FP.h"
#include "FPVector2.h"

namespace simkit {

struct FPVector3 {
  FP X;
  FP Y;
  FP Z;

  constexpr bool operator==(const FPVector3&) const = default;

  friend constexpr FPVector3 operator+(FPVector3 a, FPVector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend constexpr FPVector3 operator-(FPVector3 a, FPVector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  friend constexpr FPVector3 operator-(FPVector3 a) { return {-a.X, -a.Y, -a.Z}; }
  friend constexpr FPVector3 operator*(FPVector3 a, FP s) { return {a.X * s, a.Y * s, a.Z * s}; }
  friend constexpr FPVector3 operator*(FP s, FPVector3 a) { return a * s; }
  friend constexpr FPVector3 operator/(FPVector3 a, FP s) { return {a.X / s, a.Y / s, a.Z / s}; }

  static constexpr FP Dot(FPVector3 a, FPVector3 b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
  // Right-handed: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping the operands flips every
  // sign.
  static constexpr FPVector3 Cross(FPVector3 a, FPVector3 b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
  }
  // Each square is rounded down to a raw unit, so a component below raw 256 adds nothing: 255 *
  // 255 = 65025 is less than 65536.
  constexpr FP SqrMagnitude() const { return X * X + Y * Y + Z * Z; }
  FP Magnitude() const { return FPMath::Sqrt(SqrMagnitude()); }
  // The ground plane is X/Z: a 2D simulation position (x, y) maps to (x, 0, y).
  static constexpr FPVector3 FromXZ(FPVector2 v) { return {v.X, FP{}, v.Y}; }
  // Drops the height, so (1, 5, 2) becomes (1, 2) and FromXZ cannot bring the 5 back.
  constexpr FPVector2 XZ() const { return {X, Z}; }
};

}  // namespace simkit
