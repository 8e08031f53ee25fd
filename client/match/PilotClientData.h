#pragma once
// The pilot model's presentation (the pilot's side of the robot's actions and its own skill), and
// the setter that picks the pilot's animation controller by the robot it rides. The pilot types'
// own presentations derive from it (PilotClientData_Medusa.h and its siblings).
//
// In a match the Player view binds it (Initialize), steps it every frame before the robot
// (OnUpdate) and hands it every player event of its entity before the robot gets it. In the lobby
// it is not bound: only OnSignature and the animator setter are used there.
#include <memory>
#include <set>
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
  // Plays "Signature" from its start on any layer; with `playSound`, while a lobby controller is
  // registered (SignatureAudio), one of SignatureSound picked at random plays as a sound effect and
  // its source goes to the lobby. `playEffect` is for the pilots with a lobby particle effect.
  virtual void OnSignature(bool playSound, bool playEffect);

  // RobotAttack, RobotSkill and PilotSkill go to their handlers; UseHealKit does nothing.
  void OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle);

  views::EntityView* EntityView() const { return entityView.Get(); }
  RobotClientData* Robot() const { return robotClientData.Get(); }
  // Whether this pilot's entity is the one the match controller views.
  bool IsViewedPlayer() const;

 protected:
  // The sound at `path` played in the pilot's transform.
  void playSound(const char* path);
  // The skill-shot voice of `pilot`, for the viewed player only.
  void playSkillVoice(Sim::PilotType pilot);
  // A pooled copy of the effect at `path` at `position`, turned to `angle` (radians) about the
  // vertical, activated; none when there is no such template.
  engine::GameObject* placeEffect(const char* path, engine::Vector3 position, float angle);
  void playSignaturePose();
  void playSignatureSound(bool playSound);
  // The plain copy of the template at `path` under the pilot, made once and kept in `effect`; its
  // first particle system plays.
  void playLobbyEffect(engine::Ref<engine::GameObject>& effect, const char* path);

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
  // PilotOnly and other values change nothing. A robot type without an entry takes the first
  // entry, with a warning (once per setter and robot type); an empty list changes nothing and
  // warns (once per setter).
  void SetPilotAnimator(Sim::RobotType robotType, AnimatorType type);
  void SetPilotOnlyAnimator();
  void Refresh(render::Animator* animator);

  const std::shared_ptr<const render::AnimatorController>& CurrentAnimator() const { return currentAnimator; }

 private:
  void set(std::shared_ptr<const render::AnimatorController> controller);

  std::shared_ptr<const render::AnimatorController> currentAnimator;
  std::set<Sim::RobotType> warnedRobotTypes;
  bool warnedEmpty = false;
};

}  // namespace Krothals
