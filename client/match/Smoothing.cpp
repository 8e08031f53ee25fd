#include "Smoothing.h"

#include <algorithm>
#include <cmath>

namespace Krothals::Smoothing {

namespace {

// The spring's response over one step, exp(-omega dt) by its third-order Taylor form, which is
// exact enough for frame steps and never negative.
float Decay(float omega, float deltaTime) {
  const float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

float Dot(ui::Vector2 a, ui::Vector2 b) { return a.X * b.X + a.Y * b.Y; }
float Dot(engine::Vector3 a, engine::Vector3 b) { return engine::Vector3::Dot(a, b); }
float Length(ui::Vector2 v) { return std::hypot(v.X, v.Y); }
float Length(engine::Vector3 v) { return std::hypot(v.X, v.Y, v.Z); }

template <class V>
V Damp(V current, V target, V& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float decay = Decay(omega, deltaTime);
  V change = current - target;
  // The step may move at most maxSpeed × smoothTime away from the target.
  const float maxChange = maxSpeed * smoothTime;
  const float length = Length(change);
  if (std::isfinite(maxChange) && length > maxChange && length > 0) change = change * (maxChange / length);
  const V moved = current - change;
  const V temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  V out = moved + (change + temp) * decay;
  // Never past a target it was heading for.
  if (Dot(target - current, out - target) > 0) {
    out = target;
    velocity = (out - target) * (1.0f / deltaTime);
  }
  return out;
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  ui::Vector2 v{velocity, 0};
  const ui::Vector2 out = SmoothDamp(ui::Vector2{current, 0}, ui::Vector2{target, 0}, v, smoothTime, deltaTime, maxSpeed);
  velocity = v.X;
  return out.X;
}

ui::Vector2 SmoothDamp(ui::Vector2 current, ui::Vector2 target, ui::Vector2& velocity, float smoothTime, float deltaTime,
                       float maxSpeed) {
  return Damp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity, float smoothTime,
                           float deltaTime, float maxSpeed) {
  return Damp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace Krothals::Smoothing
