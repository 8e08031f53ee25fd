#pragma once
// Turns the shown unit model by dragging across the picture and tells of taps (a scene singleton
// of the lobby scenes, on the picture's widget). One pointer at a time: a drag turns RotateTarget
// about its own up axis by minus the drag's share along RenderCamera's right, divided by
// rotationFactor, in degrees; a release without a drag (the pointer never passed the event
// system's drag threshold) raises OnPlayerClick.
#include <cstdint>

#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventHandlers.h"

namespace Krothals {

class PlayerRotator : public SceneInstanceBehaviour<PlayerRotator>,
                      public ui::IPointerDownHandler,
                      public ui::IDragHandler,
                      public ui::IPointerUpHandler {
 public:
  // The screen height that turns by 4 pixels a degree; screens scale from it.
  static constexpr float kReferenceHeight = 1080;
  static constexpr float kFactorAtReference = 4;

  inline static engine::Ref<engine::GameObject> RotateTarget;
  inline static engine::Ref<render::Camera> RenderCamera;
  inline static engine::Event<> OnPlayerClick;

  static void SetRotator(engine::GameObject* rotateTarget, render::Camera* renderCamera);

  // Pixels of drag per degree: the screen height / 1080 × 4; 4 on a screen that tells no height.
  static float FactorFor(int32_t screenHeight);

  float RotationFactor() const { return rotationFactor; }
  int32_t PointerId() const { return pointerId; }

  void OnPointerDown(ui::PointerEventData& data) override;
  void OnDrag(ui::PointerEventData& data) override;
  void OnPointerUp(ui::PointerEventData& data) override;

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  float rotationFactor = kFactorAtReference;
  int32_t pointerId = -1;
};

}  // namespace Krothals
