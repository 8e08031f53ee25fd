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

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  ui::Vector2 v{velocity, 0};
  const ui::Vector2 out = SmoothDamp(ui::Vector2{current, 0}, ui::Vector2{target, 0}, v, smoothTime, deltaTime, maxSpeed);
  velocity = v.X;
  return out.X;
}

ui::Vector2 SmoothDamp(ui::Vector2 current, ui::Vector2 target, ui::Vector2& velocity, float smoothTime, float deltaTime,
                       float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float decay = Decay(omega, deltaTime);
  ui::Vector2 change = current - target;
  // The step may move at most maxSpeed × smoothTime away from the target.
  const float maxChange = maxSpeed * smoothTime;
  const float length = std::hypot(change.X, change.Y);
  if (std::isfinite(maxChange) && length > maxChange && length > 0) change = change * (maxChange / length);
  const ui::Vector2 moved = current - change;
  const ui::Vector2 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  ui::Vector2 out = moved + (change + temp) * decay;
  // Never past a target it was heading for.
  const ui::Vector2 toTarget = target - current;
  const ui::Vector2 past = out - target;
  if (toTarget.X * past.X + toTarget.Y * past.Y > 0) {
    out = target;
    velocity = (out - target) / deltaTime;
  }
  return out;
}

}  // namespace Krothals::Smoothing
