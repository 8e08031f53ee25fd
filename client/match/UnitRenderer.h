#pragma once
// A unit model shown in the interface: it stands on the renderer's stand, in a part of the world
// no other camera sees, and the renderer's camera draws it into a texture that a raw image shows.
//
// Single-model form (lists, popups, previews): the caller takes a renderer from the pool and
// places it apart from other renderers, takes the model from the pool ("Prefabs/Robots/" or
// "Prefabs/Pilots/" + the model name with its skin) into RenderUnit, makes a render texture of
// Constants::RenderTextureWidth() × RenderTextureHeight() without depth, calls SetRenderUnit,
// shows the texture, and calls DestroyRenderer when done.
//
// Lobby form: the robot with its pilot riding on its chest. When the pair is the selected robot's
// (no robotPrefab given), dragging across the lobby's PlayerRotator turns the stand and a tap
// plays the signature; the renderer stops listening to taps when it is disabled or destroyed.
#include <memory>
#include <string_view>

#include "client/server/UnitType.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"

namespace Krothals {

class UnitRenderer : public engine::Behaviour {
 public:
  static constexpr std::string_view TemplatePath = "Prefabs/UI/UnitRenderer";
  // The robot's turn from its stand in the single-model form, in degrees of world yaw.
  static constexpr float RobotYaw = 20;

  // The shown model: a robot or a pilot alone, or the robot of the lobby form.
  engine::Ref<engine::GameObject> RenderUnit;
  // The pilot riding on the robot (lobby form only).
  engine::Ref<engine::GameObject> RenderPilot;
  // Authored: where the model stands, the camera that draws it and the flat shadow under it.
  engine::Ref<engine::GameObject> UnitPosition;
  engine::Ref<render::Camera> UnitRenderCamera;
  engine::Ref<engine::GameObject> Shadow;
  // The shown model's animator (single-model form).
  engine::Ref<render::Animator> RenderTargetAnimator;
  bool IsLobby = false;

  // Shows RenderUnit, put there by the caller, drawn into `renderTexture`.
  void SetRenderUnit(std::shared_ptr<render::RenderTexture> renderTexture, UnitType unitType);
  // Shows `robot` with `pilot` on its "chest_jnt". A `robotPrefab` naming a robot type gives the
  // pilot that robot's lobby controller and leaves drags and taps alone; otherwise the selected
  // robot's type does, and the lobby's rotator turns this stand and taps play the signature.
  void SetPlayerRenderUnit(engine::GameObject* robot, engine::GameObject* pilot, bool unitChanged = false,
                           std::string_view robotPrefab = "");
  // The signature pose of the shown robot (with its sound) and pilot (without sound or effect).
  // Models no longer on this renderer's stand (given back, moved elsewhere) are left alone.
  void OnPlayerSignature();
  // Destroys the renderer's object with the model in it.
  void DestroyRenderer();
  // Destroys the first model on the stand.
  void ResetRenderer();

  // Whether a tap on the lobby's rotator plays this renderer's signature.
  bool ListensToTaps() const { return listensToTaps; }

  // The template: the stand, the shadow and the camera on the layer "UI".
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void listenToTaps(bool listen);
  void subscribe();
  void unsubscribe();
  bool onStand(const engine::GameObject* model) const;

  bool listensToTaps = false;
  bool subscribed = false;
  engine::Event<>::Subscription clickSubscription = 0;
};

}  // namespace Krothals
