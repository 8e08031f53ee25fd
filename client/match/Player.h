#pragma once
// The view of a player: the robot model by robot type and skin with the pilot seated on its
// chest, the upper body turned by the aim, walking, aiming and footsteps, the robot's and pilot's
// presentations driven every frame and by the player's events, and the explosion when the player
// is gone. The local player's view makes its entity the match controller's viewed entity.
//
// Emoticons: while enabled the view listens to the match controller's raw room events. An emoticon
// sent by the room actor that plays this view's player, while the character is seen, replaces the
// view's bubble with a new one over it; an index that names no face of the bubble is ignored.
//
// The models are built at the first frame after the view is bound, and built again when a pooled
// view is bound to another player, so that it never shows the previous player's units.
#include <string>

#include "Character.h"
#include "Emoticon.h"
#include "PilotClientData.h"
#include "RobotClientData.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/rooms/Value.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class IngameController;

class Player : public engine::Behaviour {
 public:
  static constexpr const char* kRobotPath = "Prefabs/Robots/";
  static constexpr const char* kPilotPath = "Prefabs/Pilots/";
  static constexpr const char* kDeadEffectPath = "Prefabs/Effects/explosion_dead";
  static constexpr float kRadiansToDegrees = 57.29578f;
  // The bubble's offset from the view, in world units (as the damage numbers').
  static constexpr engine::Vector3 kEmoticonOffset{0, 0, 4.5f};

  // The model name of a unit: the skin's model of the unit whose table row bears `scriptName`
  // (or, when no row does, of the unit with id `unitId`).
  static std::string UnitModelName(const std::string& scriptName, int32_t unitId, int32_t skin);

  engine::GameObject* RobotModel() const { return robotModel.Get(); }
  engine::GameObject* PilotModel() const { return pilotModel.Get(); }
  render::Animator* RobotAnimator() const { return robotAnimator.Get(); }
  RobotClientData* Robot() const { return robotClientData.Get(); }
  PilotClientData* Pilot() const { return pilotClientData.Get(); }
  engine::GameObject* UpperTransform() const { return upperTransform.Get(); }
  engine::GameObject* FootStepEffect() const { return footStepEffect.Get(); }
  // The bubble shown over this view, or none.
  Emoticon* EmoticonObject() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // After every frame: the bubble over the view.
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void build(Sim::Frame& frame);
  void tearDown();
  void onPlayerEvent(const Sim::EventPlayerEvent& e);
  void onDestroyed(views::EntityView& view);
  void onInstantiated(views::EntityView& view);
  void onRawEvent(uint8_t code, int32_t actor, const rooms::Value& data);
  // The view's bubble goes back to the pool, unless another view has taken it since.
  void returnEmoticon();

  engine::Ref<views::EntityView> entityView;
  engine::Ref<Krothals::Character> character;
  engine::Ref<engine::GameObject> robotModel;
  engine::Ref<engine::GameObject> pilotModel;
  engine::Ref<render::Animator> robotAnimator;
  engine::Ref<RobotClientData> robotClientData;
  engine::Ref<PilotClientData> pilotClientData;
  engine::Ref<engine::GameObject> upperTransform;
  engine::Ref<engine::GameObject> footStepEffect;
  engine::Ref<Emoticon> emoticonObject;
  engine::Ref<IngameController> rawEventSource;
  int64_t rawEventSubscription = 0;
  bool pendingBuild = true;
  int64_t instantiatedId = 0;
  int64_t destroyedId = 0;
};

// A plain copy of the template at `path` under `parent` (keeping its local placement), from the
// resource cache; none, with an error logged, when there is no such template.
engine::GameObject* InstantiatePlain(engine::App& app, const std::string& path, engine::GameObject* parent);
// A pooled copy of the template at `path`, parented to `parent` keeping its local placement; none
// when there is no such template (the pool logs it).
engine::GameObject* TakePooled(const std::string& path, engine::GameObject* parent);
// A pooled copy of the template at `path` placed at `position` at the top level.
engine::GameObject* TakePooledAt(const std::string& path, engine::Vector3 position);
// The sound at `path` (resource cache) played in `transform`; nothing when it is missing.
void PlaySoundIn(const std::string& path, engine::GameObject& transform);

}  // namespace Krothals
