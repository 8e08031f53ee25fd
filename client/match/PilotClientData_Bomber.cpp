/*
 * Hangs one bomb under the pilot's hand joint and lets every update match its visibility to the
 * player's aiming flag. The bomb reference links the two steps: if the joint or the template is
 * missing it stays empty, and OnUpdate then leaves the bomb out.
 */
#include "PilotClientData_Bomber.h"

#include <string>

#include "Player.h"
#include "platform/engine/Log.h"

namespace Krothals {

void PilotClientData_Bomber::Initialize(views::EntityView* view, RobotClientData* robot) {
  PilotClientData::Initialize(view, robot);
  // Initialize can run again on the same component; a bomb already made is kept, so the hand does
  // not get a second one.
  if (bomb) return;
  render::Animator* animator = Animator.Get();
  engine::GameObject* model = animator ? &animator->GetGameObject() : &GetGameObject();
  engine::GameObject* hand = model->FindInDescendants(kHandJoint);
  if (!hand) {
    engine::Log::Warning("Bomber \"" + GetGameObject().Name() + "\": no joint " + kHandJoint + " for the bomb");
    return;
  }
  engine::GameObject* copy = InstantiatePlain(GetApp(), kBombTemplate, hand);
  if (!copy) return;
  copy->SetLocalPosition(kBombPosition);
  copy->SetLocalEulerAngles(kBombRotation);
  bomb = copy;
}

void PilotClientData_Bomber::OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) {
  PilotClientData::OnUpdate(frame, player, character);
  engine::GameObject* held = bomb.Get();
  const bool aiming = player.IsAiming;
  if (held && held->ActiveSelf() != aiming) held->SetActive(aiming);
}

void PilotClientData_Bomber::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  playSound(kShootSound);
  playSkillVoice(Sim::PilotType::Bomber);
}

}  // namespace Krothals
