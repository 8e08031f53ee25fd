#pragma once
// A rotation. Euler angles are in degrees and apply about Z, then X, then Y (world axes), so
// Euler(0, 90, 0) turns the right axis onto the back (-Z); angles read back lie in [0, 360).
#include "Vector3.h"

namespace engine {

struct Quaternion {
  float X = 0;
  float Y = 0;
  float Z = 0;
  float W = 1;

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.X, degrees.Y, degrees.Z); }
  // The rotation that turns the forward axis (+Z) onto `forward` and the up axis (+Y) as near
  // `up` as it can be while square to it. Identity for a zero forward; with an up along the
  // forward, the up is taken from the forward's plane.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  Vector3 EulerAngles() const;
  // The reverse rotation (the conjugate: rotations are kept at unit length).
  constexpr Quaternion Inverse() const { return {-X, -Y, -Z, W}; }

  // Rotation by o first, then by this.
  constexpr Quaternion operator*(Quaternion o) const {
    return {W * o.X + X * o.W + Y * o.Z - Z * o.Y, W * o.Y - X * o.Z + Y * o.W + Z * o.X,
            W * o.Z + X * o.Y - Y * o.X + Z * o.W, W * o.W - X * o.X - Y * o.Y - Z * o.Z};
  }
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
