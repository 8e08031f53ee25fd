#include "PlayerRotator.h"

#include "platform/engine/App.h"
#include "platform/ui/Screen.h"

namespace Krothals {

void PlayerRotator::SetRotator(engine::GameObject* rotateTarget, render::Camera* renderCamera) {
  RotateTarget = rotateTarget;
  RenderCamera = renderCamera;
}

float PlayerRotator::FactorFor(int32_t screenHeight) {
  // A height of 0 would make every drag turn by infinity.
  if (screenHeight <= 0) return kFactorAtReference;
  return static_cast<float>(screenHeight) / kReferenceHeight * kFactorAtReference;
}

void PlayerRotator::Awake() {
  SceneInstanceBehaviour<PlayerRotator>::Awake();
  rotationFactor = FactorFor(ui::Screen::Of(GetApp()).Height());
}

void PlayerRotator::OnEnable() {
  // A pointer tracked when the widget went away never comes up here.
  pointerId = -1;
}

void PlayerRotator::OnPointerDown(ui::PointerEventData& data) {
  if (pointerId != -1) return;
  pointerId = data.PointerId;
  data.UseDragThreshold = true;
}

void PlayerRotator::OnDrag(ui::PointerEventData& data) {
  if (data.PointerId != pointerId) return;
  engine::GameObject* target = RotateTarget.Get();
  render::Camera* camera = RenderCamera.Get();
  if (!target || !camera) return;
  const engine::Vector3 right = camera->GetGameObject().Rotation() * engine::Vector3::Right();
  const engine::Vector3 delta{data.Delta.X, data.Delta.Y, 0};
  const float degrees = -engine::Vector3::Dot(delta, right) / rotationFactor;
  const engine::Vector3 up = target->Rotation() * engine::Vector3::Up();
  target->SetRotation(engine::Quaternion::AngleAxis(degrees, up) * target->Rotation());
}

void PlayerRotator::OnPointerUp(ui::PointerEventData& data) {
  if (data.PointerId != pointerId) return;
  if (!data.Dragging) OnPlayerClick.Invoke();
  pointerId = -1;
}

}  // namespace Krothals
