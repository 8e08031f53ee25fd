#pragma once
// Critically damped smoothing toward a moving target: the spring that reaches a target in about
// `smoothTime` seconds without overshooting a still one, stepped by `deltaTime`. The velocity is
// the caller's state between steps.
#include <limits>

#include "platform/engine/Vector3.h"
#include "platform/ui/Vector2.h"

namespace Krothals::Smoothing {

inline constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kNoSpeedLimit);
ui::Vector2 SmoothDamp(ui::Vector2 current, ui::Vector2 target, ui::Vector2& velocity, float smoothTime, float deltaTime,
                       float maxSpeed = kNoSpeedLimit);
engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity, float smoothTime,
                           float deltaTime, float maxSpeed = kNoSpeedLimit);

}  // namespace Krothals::Smoothing
