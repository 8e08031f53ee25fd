#include "Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/GameObject.h"

namespace render {

namespace {

float HalfHeightAt1(float fieldOfView) {
  return std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
}

}  // namespace

float Camera::Aspect() const {
  if (aspect_) return *aspect_;
  return PixelHeight() > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()) : 1.0f;
}

engine::Vector3 Camera::WorldToViewportPoint(engine::Vector3 world) const {
  const engine::GameObject& o = GetGameObject();
  const engine::Vector3 local = o.Rotation().Inverse() * (world - o.Position());
  const float halfHeight = HalfHeightAt1(FieldOfView) * local.Z;
  const float halfWidth = halfHeight * Aspect();
  // A point in the camera's own plane has no projection: it lies at infinity, shown as the centre.
  if (local.Z == 0) return {0.5f, 0.5f, 0};
  return {0.5f + 0.5f * local.X / halfWidth, 0.5f + 0.5f * local.Y / halfHeight, local.Z};
}

engine::Vector3 Camera::ViewportToWorldPoint(engine::Vector3 viewport) const {
  const engine::GameObject& o = GetGameObject();
  const float halfHeight = HalfHeightAt1(FieldOfView) * viewport.Z;
  const float halfWidth = halfHeight * Aspect();
  const engine::Vector3 local{(viewport.X - 0.5f) * 2 * halfWidth, (viewport.Y - 0.5f) * 2 * halfHeight, viewport.Z};
  return o.Position() + o.Rotation() * local;
}

engine::Vector3 Camera::WorldToScreenPoint(engine::Vector3 world) const {
  const engine::Vector3 v = WorldToViewportPoint(world);
  return {v.X * static_cast<float>(PixelWidth()), v.Y * static_cast<float>(PixelHeight()), v.Z};
}

engine::Vector3 Camera::ScreenToWorldPoint(engine::Vector3 screen) const {
  return ViewportToWorldPoint(
      {screen.X / static_cast<float>(PixelWidth()), screen.Y / static_cast<float>(PixelHeight()), screen.Z});
}

Camera* Camera::Main(engine::App& app) {
  for (Camera* c : app.System<CameraRegistry>().Cameras()) {
    if (c->MainCamera) return c;
  }
  return nullptr;
}

void Camera::OnEnable() { GetApp().System<CameraRegistry>().cameras_.emplace_back(this); }

void Camera::OnDisable() {
  std::erase_if(GetApp().System<CameraRegistry>().cameras_,
                [this](const engine::Ref<Camera>& c) { return !c || c.Get() == this; });
}

std::vector<Camera*> CameraRegistry::Cameras() const {
  std::vector<Camera*> live;
  for (const auto& c : cameras_) {
    if (c) live.push_back(c.Get());
  }
  return live;
}

}  // namespace render
