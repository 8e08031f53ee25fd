#pragma once
// A perspective camera at its object's world position and rotation, looking along its forward
// axis (+Z) with +Y up. FieldOfView is the vertical angle in degrees; the aspect (width / height)
// is the one set, else that of the target texture, else that of the display it draws on.
//
// Viewport points run from (0, 0) at the lower-left to (1, 1) at the upper-right of the view, with
// z the distance in front of the camera along its forward axis; screen points are the same in
// pixels of the target texture or the display.
//
// The main camera is the first enabled camera, in enabling order, with MainCamera set.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "RenderTexture.h"
#include "platform/engine/App.h"
#include "platform/engine/AppSystem.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace render {

class Camera : public engine::Behaviour {
 public:
  bool MainCamera = false;
  float FieldOfView = 60;
  float NearClipPlane = 0.3f;
  float FarClipPlane = 1000;
  // Layers it draws, one bit per layer.
  uint32_t CullingMask = 0xFFFFFFFFu;
  std::shared_ptr<RenderTexture> TargetTexture;
  // The display it draws on without a target texture; the window sets it.
  int32_t DisplayWidth = 1280;
  int32_t DisplayHeight = 720;

  float Aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_.reset(); }
  int32_t PixelWidth() const { return TargetTexture ? TargetTexture->Width : DisplayWidth; }
  int32_t PixelHeight() const { return TargetTexture ? TargetTexture->Height : DisplayHeight; }

  engine::Vector3 WorldToViewportPoint(engine::Vector3 world) const;
  engine::Vector3 ViewportToWorldPoint(engine::Vector3 viewport) const;
  engine::Vector3 WorldToScreenPoint(engine::Vector3 world) const;
  engine::Vector3 ScreenToWorldPoint(engine::Vector3 screen) const;

  // A one-off draw asked of the camera; counted for tests.
  void Render() { ++RenderCount; }
  int32_t RenderCount = 0;

  static Camera* Main(engine::App& app);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::optional<float> aspect_;
};

// The enabled cameras of an App, in enabling order.
class CameraRegistry final : public engine::AppSystem {
 public:
  explicit CameraRegistry(engine::App&) {}
  std::vector<Camera*> Cameras() const;

 private:
  friend class Camera;
  std::vector<engine::Ref<Camera>> cameras_;
};

}  // namespace render
