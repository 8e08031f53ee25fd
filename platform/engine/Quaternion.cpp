#include "Quaternion.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

float Normalized360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // fmod of a value just under 0 can round up to exactly 360.
  if (d >= 360.0) d = 0;
  return static_cast<float>(d);
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const double length = std::sqrt(Vector3::Dot(axis, axis));
  if (length == 0) return Identity();
  const double half = degrees / kDegrees / 2;
  const double s = std::sin(half) / length;
  return {static_cast<float>(axis.X * s), static_cast<float>(axis.Y * s), static_cast<float>(axis.Z * s),
          static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
  // Matrix entries of R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z.
  const double x = X, y = Y, z = Z, w = W;
  const double m12 = 2 * (y * z - w * x);
  const double m02 = 2 * (x * z + w * y);
  const double m22 = 1 - 2 * (x * x + y * y);
  const double m10 = 2 * (x * y + w * z);
  const double m11 = 1 - 2 * (x * x + z * z);
  const double cosX = std::sqrt(m02 * m02 + m22 * m22);
  const double ax = std::atan2(-m12, cosX);
  double ay, az;
  if (cosX > 1e-6) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
    const double m00 = 1 - 2 * (y * y + z * z);
    const double m20 = 2 * (x * z - w * y);
    ay = std::atan2(-m20, m00);
    az = 0;
  }
  return {Normalized360(ax * kDegrees), Normalized360(ay * kDegrees), Normalized360(az * kDegrees)};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v + 2w (q x v) + 2 q x (q x v), with q the vector part.
  const Vector3 q{X, Y, Z};
  const Vector3 t = Vector3::Cross(q, v) * 2.0f;
  return v + t * W + Vector3::Cross(q, t);
}

}  // namespace engine
