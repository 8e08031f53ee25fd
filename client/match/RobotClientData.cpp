#include "RobotClientData.h"

#include "PilotClientData.h"
#include "SignatureAudio.h"
#include "client/shell/SoundManager.h"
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

void RobotClientData::OnSignature(bool playSound) {
  if (render::Animator* animator = Animator.Get()) animator->Play("Signature", -1, 0);
  // The sound belongs to the lobby, which keeps one signature sound playing: without its
  // controller (a match, a render) there is none.
  if (!playSound || !SignatureSound || !SignatureAudio::HasLobbyController()) return;
  SoundManager* sound = SoundManager::Instance();
  if (!sound) return;
  SignatureAudio::Hand(sound->PlayEffect(SignatureSound));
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
