#include "AimingGuide.h"

#include <numbers>

#include "FixedPoint.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "simulation/rules/Utilities.h"

namespace Krothals {

void AimingGuide::Awake() {
  materials.clear();
  for (render::Renderer* renderer : GetGameObject().GetComponentsInChildren<render::Renderer>())
    if (renderer->GetMaterial()) materials.push_back(renderer->SharedMaterials[0]);
}

void AimingGuide::SetEnabled(bool value) {
  if (isEnabled == value) return;
  for (const std::shared_ptr<render::Material>& material : materials) material->SetMainColor(value ? kEnabledColor : kDisabledColor);
  isEnabled = value;
}

void AimingGuide::Reposition(Sim::Frame& frame, float angle, float distance, float size) {
  (void)frame;
  (void)angle;
  (void)distance;
  (void)size;
}

void AimingGuide::Place(engine::GameObject& part, engine::Vector3 localPosition, engine::Vector3 localScale,
                        float angle) {
  part.SetLocalPosition(localPosition);
  part.SetLocalScale(localScale);
  part.SetEulerAngles({0, angle * (180.0f / std::numbers::pi_v<float>), 0});
}

float AimingGuide::GetRayDistance(Sim::Frame& frame, float angle, float distance) {
  const engine::Vector3 position = GetGameObject().Position();
  const simkit::FPVector2 origin = FixedPoint::FromFloat(position.X, position.Z);
  const simkit::FPVector2 direction = Sim::Utilities::GetUp(FixedPoint::FromFloat(-angle));
  const simkit::FPVector2 end = origin + direction * FixedPoint::FromFloat(distance);
  const simkit::Physics2D physics(frame);
  const auto mask = static_cast<int32_t>(simkit::PhysicsLayers::MaskOf("High Obstacle"));
  if (auto hit = physics.LineCast(origin, end, mask, simkit::QueryOptions::HitAll))
    return FixedPoint::ToFloat(simkit::FPVector2::Distance(origin, hit->Point));
  return distance;
}

}  // namespace Krothals
