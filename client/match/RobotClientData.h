#pragma once
// The robot model's presentation: turns the robot's actions (the simulation's player events) into
// animation triggers, and shows the stun. The robot types' own presentations derive from it.
#include <memory>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Animator.h"
#include "platform/views/EntityView.h"
#include "simulation/model/Character.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"

namespace Krothals {

class PilotClientData;

class RobotClientData : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<render::Animator> Animator;
  std::shared_ptr<const engine::AudioClip> SignatureSound;

  virtual void Initialize(views::EntityView* view, PilotClientData* pilot);
  // "IsStunned"; a stun stops the kept attack timeline.
  virtual void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character);
  virtual void OnPlayerEventRobotAttack(engine::Vector3 position, float angle);
  virtual void OnPlayerEventRobotSkill(engine::Vector3 position, float angle);
  // Plays "Signature" from its start; with `playSound` and a lobby controller registered in
  // SignatureAudio, also SignatureSound as an effect, whose source goes to the controller.
  virtual void OnSignature(bool playSound);

  // RobotAttack and RobotSkill go to their handlers; the others do nothing.
  void OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle);

  views::EntityView* EntityView() const { return entityView.Get(); }
  PilotClientData* Pilot() const { return pilotClientData.Get(); }
  // Whether this robot's presentation sets the pilot's attack and skill triggers itself.
  virtual bool DrivesPilotTriggers() const { return false; }

 protected:
  engine::Ref<views::EntityView> entityView;
  engine::Ref<PilotClientData> pilotClientData;
  engine::RoutineHandle attackCoroutine;
};

}  // namespace Krothals
