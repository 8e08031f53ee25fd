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

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  auto length = [](Vector3 v) { return std::sqrt(static_cast<double>(Vector3::Dot(v, v))); };
  const double fl = length(forward);
  if (!(fl > 1e-12)) return Identity();
  const Vector3 z = forward * static_cast<float>(1.0 / fl);
  Vector3 x = Vector3::Cross(up, z);
  if (!(length(x) > 1e-6)) {
    // Up along the forward: any square axis serves; the world's forward, else its right.
    x = Vector3::Cross(Vector3::Up(), z);
    if (!(length(x) > 1e-6)) x = Vector3::Cross(Vector3::Forward(), z);
  }
  x = x * static_cast<float>(1.0 / length(x));
  const Vector3 y = Vector3::Cross(z, x);
  // The matrix with columns x, y, z, as a quaternion (the largest of w, x, y, z first).
  const double m00 = x.X, m10 = x.Y, m20 = x.Z, m01 = y.X, m11 = y.Y, m21 = y.Z, m02 = z.X, m12 = z.Y, m22 = z.Z;
  const double trace = m00 + m11 + m22;
  double qw, qx, qy, qz;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    qw = s / 4, qx = (m21 - m12) / s, qy = (m02 - m20) / s, qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    qw = (m21 - m12) / s, qx = s / 4, qy = (m01 + m10) / s, qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    qw = (m02 - m20) / s, qx = (m01 + m10) / s, qy = s / 4, qz = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    qw = (m10 - m01) / s, qx = (m02 + m20) / s, qy = (m12 + m21) / s, qz = s / 4;
  }
  return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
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
