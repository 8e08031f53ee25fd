#include "Billboard.h"

#include "platform/engine/App.h"
#include "platform/render/Camera.h"

namespace Krothals {

void Billboard::Start() {
  if (render::Camera* camera = render::Camera::Main(GetApp())) cameraTransform = &camera->GetGameObject();
}

void Billboard::Update() {
  const engine::GameObject* camera = cameraTransform.Get();
  if (!camera) return;
  const engine::Quaternion turn = camera->Rotation();
  // Looking at its own position plus the camera's forward: along that forward.
  GetGameObject().SetRotation(engine::Quaternion::LookRotation(turn * engine::Vector3::Forward(), turn * engine::Vector3::Up()));
}

}  // namespace Krothals
