#include "PilotClientData.h"

#include "RobotClientData.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

void PilotClientData::Initialize(views::EntityView* view, RobotClientData* robot) {
  entityView = view;
  robotClientData = robot;
}

void PilotClientData::OnUpdate(Sim::Frame& frame, const Sim::Player&, const Sim::Character& character) {
  render::Animator* animator = Animator.Get();
  if (!animator) return;
  const bool stunned = Sim::Characters::IsStunned(frame, character);
  animator->SetBool("IsStunned", stunned);
  if (stunned && skillCoroutine) {
    StopRoutine(skillCoroutine);
    skillCoroutine = {};
  }
  // Walk sync: a pilot that starts walking while the robot walks takes the robot's step phase.
  // Headless animators change state only when played, so "entering Walk" is the pilot asked to
  // walk on a layer that is not in Walk yet.
  RobotClientData* robot = robotClientData.Get();
  render::Animator* robotAnimator = robot ? robot->Animator.Get() : nullptr;
  if (!robotAnimator || robotAnimator->LayerCount() == 0 || animator->LayerCount() == 0) return;
  const render::AnimatorStateInfo robotState = robotAnimator->GetCurrentStateInfo(0);
  if (robotState.IsName("Walk") && animator->GetBool("IsWalking") && !animator->GetCurrentStateInfo(0).IsName("Walk"))
    animator->Play("Walk", 0, robotState.NormalizedTime);
}

void PilotClientData::OnPlayerEventRobotAttack(engine::Vector3, float) {
  RobotClientData* robot = robotClientData.Get();
  if (robot && robot->DrivesPilotTriggers()) return;
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Attack");
}

void PilotClientData::OnPlayerEventRobotSkill(engine::Vector3, float) {
  RobotClientData* robot = robotClientData.Get();
  if (robot && robot->DrivesPilotTriggers()) return;
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Skill");
}

void PilotClientData::OnPlayerEventPilotSkill(engine::Vector3, float) {
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("PilotSkill");
}

void PilotClientData::OnSignature(bool, bool) {
  // As for the robot: the signature sound goes with the lobby's unit screens.
  if (render::Animator* animator = Animator.Get()) animator->Play("Signature", -1, 0);
}

void PilotClientData::OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle) {
  switch (type) {
    case Sim::PlayerEventType::RobotAttack:
      OnPlayerEventRobotAttack(position, angle);
      break;
    case Sim::PlayerEventType::RobotSkill:
      OnPlayerEventRobotSkill(position, angle);
      break;
    case Sim::PlayerEventType::PilotSkill:
      OnPlayerEventPilotSkill(position, angle);
      break;
    default:
      break;
  }
}

void PilotAnimatorSetter::SetPilotAnimator(Sim::RobotType robotType, AnimatorType type) {
  for (const PilotAnimatorData& data : PilotAnimatorDatas) {
    if (data.RobotType != robotType) continue;
    if (type == AnimatorType::Ingame)
      set(data.GameAnimator);
    else if (type == AnimatorType::Lobby)
      set(data.LobbyAnimator);
    return;
  }
}

void PilotAnimatorSetter::SetPilotOnlyAnimator() { set(PilotOnlyAnimator); }

void PilotAnimatorSetter::Refresh(render::Animator* animator) {
  Animator = animator;
  currentAnimator = animator ? animator->Controller() : nullptr;
}

void PilotAnimatorSetter::set(std::shared_ptr<const render::AnimatorController> controller) {
  if (render::Animator* animator = Animator.Get()) animator->SetController(controller);
  currentAnimator = std::move(controller);
}

}  // namespace Krothals
