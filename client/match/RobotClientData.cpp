#include "RobotClientData.h"

#include "PilotClientData.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

void RobotClientData::Initialize(views::EntityView* view, PilotClientData* pilot) {
  entityView = view;
  pilotClientData = pilot;
}

void RobotClientData::OnUpdate(Sim::Frame& frame, const Sim::Player&, const Sim::Character& character) {
  const bool stunned = Sim::Characters::IsStunned(frame, character);
  if (render::Animator* animator = Animator.Get()) animator->SetBool("IsStunned", stunned);
  if (stunned && attackCoroutine) {
    StopRoutine(attackCoroutine);
    attackCoroutine = {};
  }
}

void RobotClientData::OnPlayerEventRobotAttack(engine::Vector3, float) {
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Attack");
}

void RobotClientData::OnPlayerEventRobotSkill(engine::Vector3, float) {
  if (render::Animator* animator = Animator.Get()) animator->SetTrigger("Skill");
}

void RobotClientData::OnSignature(bool) {
  // The signature sound belongs to the lobby's unit screens, which hand its source on; a match has
  // no lobby, so only the pose plays here.
  if (render::Animator* animator = Animator.Get()) animator->Play("Signature", -1, 0);
}

void RobotClientData::OnPlayerEvent(Sim::PlayerEventType type, engine::Vector3 position, float angle) {
  switch (type) {
    case Sim::PlayerEventType::RobotAttack:
      OnPlayerEventRobotAttack(position, angle);
      break;
    case Sim::PlayerEventType::RobotSkill:
      OnPlayerEventRobotSkill(position, angle);
      break;
    default:
      break;
  }
}

}  // namespace Krothals
