#pragma once
// The pilot model's presentation (the pilot's side of the robot's actions and its own skill), and
// the setter that picks the pilot's animation controller by the robot it rides.
#include <memory>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorController.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Character.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"

namespace Krothals {

class RobotClientData;

class PilotClientData : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<render::Animator> Animator;
  std::vector<std::shared_ptr<const engine::AudioClip>> SignatureSound;

  virtual void Initialize(views::EntityView* view, RobotClientData* robot);
  // "IsStunned" (a stun stops the kept skill timeline) and the walk kept in step with the robot's.
  virtual void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character);
  virtual void OnPlayerEventRobotAttack(engine::Vector3 position, float angle);
  virtual void OnPlayerEventRobotSkill(engine::Vector3 position, float angle);
  virtual void OnPlayerEventPilotSkill(engine::Vector3 position, float angle);
  virtual void OnSignature(bool playSound, bool playEffect);

  // RobotAttack, RobotSkill and PilotSkill go to their handlers; UseHealKit does nothing.
  void OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle);

  views::EntityView* EntityView() const { return entityView.Get(); }
  RobotClientData* Robot() const { return robotClientData.Get(); }

 protected:
  engine::Ref<views::EntityView> entityView;
  engine::Ref<RobotClientData> robotClientData;
  engine::RoutineHandle skillCoroutine;
};

enum class AnimatorType : int32_t { Ingame = 0, Lobby = 1, PilotOnly = 2 };

class PilotAnimatorSetter : public engine::Behaviour {
 public:
  struct PilotAnimatorData {
    Sim::RobotType RobotType{};
    std::shared_ptr<const render::AnimatorController> GameAnimator;
    std::shared_ptr<const render::AnimatorController> LobbyAnimator;
  };

  // Authored.
  engine::Ref<render::Animator> Animator;
  std::vector<PilotAnimatorData> PilotAnimatorDatas;
  std::shared_ptr<const render::AnimatorController> PilotOnlyAnimator;

  // The first entry for `robotType`: Ingame sets its game controller, Lobby its lobby controller;
  // PilotOnly, other values and a robot type without an entry change nothing.
  void SetPilotAnimator(Sim::RobotType robotType, AnimatorType type);
  void SetPilotOnlyAnimator();
  void Refresh(render::Animator* animator);

  const std::shared_ptr<const render::AnimatorController>& CurrentAnimator() const { return currentAnimator; }

 private:
  void set(std::shared_ptr<const render::AnimatorController> controller);

  std::shared_ptr<const render::AnimatorController> currentAnimator;
};

}  // namespace Krothals
