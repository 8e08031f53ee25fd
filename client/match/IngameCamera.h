#pragma once
// The match camera (a scene singleton): follows the view of the match controller's current
// reference, jumping on a change of reference and gliding (critically damped) after every frame;
// widens its field of view while the followed character is in the Sniper's siege mode; carries
// the sound listener until the reward state, which moves the listener far away; and tells the
// default runner where prediction matters: the camera's (x, z) with a radius of 28.
//
// The rig: the camera's own object moves in the ground plane (y 0); the shake object, the camera
// and the listener target sit beneath it as authored.
#include "IngameController.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/simkit/FP.h"

namespace Krothals {

class IngameCamera : public SceneInstanceBehaviour<IngameCamera> {
 public:
  // Fields of view in degrees: the usual one and the wide one of the siege mode.
  static constexpr float kNormalFieldOfView = 12;
  static constexpr float kZoomOutFieldOfView = 17;
  static constexpr double kFieldOfViewSeconds = 0.5;
  // The prediction area's radius: 28 (raw 1835008).
  static constexpr simkit::FP kPredictionRadius = simkit::FP::FromRaw(1835008);
  // Where the listener goes once the reward shows: beyond every positional sound of the match.
  static constexpr engine::Vector3 kSilentListenerPosition{10000, 0, 0};

  // Authored; none of the operations below touches the shake object.
  engine::Ref<engine::GameObject> ShakeObject;
  engine::Ref<engine::GameObject> AudioListenerTarget;
  engine::Ref<render::Camera> Camera;

  // The camera's position; unless the sound is off, the listener goes to the listener target.
  void SetPosition(engine::Vector3 position);
  // Kills the camera's running tweens and tweens its field of view to `value` in 0.5 s (ease in back).
  void SetCameraFOV(float value);

  engine::GameObject* Target() const { return target.Get(); }
  engine::Vector3 Velocity() const { return velocity; }
  bool ZoomOut() const { return zoomOut; }
  bool IngameSoundOff() const { return ingameSoundOff; }

  // The authored rig under `object`: the camera component on it, a shake object with the main
  // camera beneath, and the listener target.
  static IngameCamera& Build(engine::GameObject& object);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void onCurrentReferenceChanged(simkit::EntityRef reference);
  void onUIStateChanged(IngameController::UIState state);
  void moveListener(engine::Vector3 position);

  engine::Ref<engine::GameObject> target;
  engine::Vector3 velocity;
  float smoothTime = 0.1f;
  bool zoomOut = false;
  bool ingameSoundOff = false;

  engine::Ref<IngameController> controller;
  engine::Event<simkit::EntityRef>::Subscription referenceChanged = 0;
  engine::Event<IngameController::UIState>::Subscription uiStateChanged = 0;
};

}  // namespace Krothals
