/*
 * Keeps a ring of orbs in step with one buff and plays the punch when the skill event arrives.
 * Initialize fills the orb list once; OnUpdate then compares each orb with the buff and switches
 * only those that differ. An orb may have been destroyed since, so each use of the list checks its
 * entries.
 */
#include "PilotClientData_Werewolf.h"

#include <algorithm>

#include "Character.h"
#include "FollowTarget.h"
#include "Player.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/rules/CharacterRules.h"

namespace Krothals {

void PilotClientData_Werewolf::Initialize(views::EntityView* view, RobotClientData* robot) {
  PilotClientData::Initialize(view, robot);
  if (stacksMade) return;
  // Set before the copy is made, so a failed copy is not tried again; the list then stays empty
  // and OnUpdate has no orb to touch.
  stacksMade = true;
  engine::GameObject* copy = InstantiatePlain(GetApp(), kStackEffect, nullptr);
  if (!copy) return;
  copy->AddComponent<FollowTarget>()->Initialize(&GetGameObject(), engine::Vector3{});
  for (int32_t i = 0; i < copy->ChildCount(); ++i) specialStacks.emplace_back(copy->Child(i));
  if (view)
    if (auto* character = view->GetGameObject().GetComponent<Krothals::Character>()) character->AddFollowObject(copy);
}

void PilotClientData_Werewolf::OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) {
  PilotClientData::OnUpdate(frame, player, character);
  // Only the orbs the effect has, at most the five the stacks use.
  const size_t count = std::min(specialStacks.size(), kOrbCount);
  Sim::CharacterBuff* buff = nullptr;
  if (Sim::Characters::TryGetBuff(frame, character, Sim::CharacterBuffType::WerewolfSpecial, buff)) {
    const int64_t stacks = buff->SubTime.RawValue;
    for (size_t i = 0; i < count; ++i) {
      engine::GameObject* orb = specialStacks[i].Get();
      if (!orb) continue;
      // Compared in raw fixed-point units: a SubTime of 2.5 reaches 0, 1 and 2 times RawOne but
      // not 3, so orbs 0, 1 and 2 are shown.
      const bool shown = stacks >= static_cast<int64_t>(i) * simkit::FP::RawOne;
      if (orb->ActiveSelf() != shown) orb->SetActive(shown);
      // With SubTime 2.5 the step is 360 / (2 + 1) = 120, so orbs 0, 1 and 2 stand at 0, 120 and
      // 240 degrees.
      if (stacks >= 1)
        orb->SetLocalEulerAngles(engine::Vector3{0, 360.0f / static_cast<float>(buff->SubTime.AsLong() + 1) * static_cast<float>(i), 0});
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    engine::GameObject* orb = specialStacks[i].Get();
    // Skipping hidden orbs makes the disappear effect start once per shown orb, not on every
    // update without the buff.
    if (!orb || !orb->ActiveSelf()) continue;
    const engine::Vector3 at = orb->ChildCount() > 0 ? orb->Child(0)->Position() : orb->Position();
    if (engine::GameObject* gone = TakePooledAt(kStackDisappearEffect, at)) gone->SetActive(true);
    orb->SetActive(false);
  }
}

void PilotClientData_Werewolf::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  playSound(kPunchSound);
  playSkillVoice(Sim::PilotType::Werewolf);
  if (engine::GameObject* punch = TakePooled(kPunchEffect, &GetGameObject())) {
    punch->SetLocalPosition(engine::Vector3{});
    punch->SetActive(true);
  }
}

std::vector<engine::GameObject*> PilotClientData_Werewolf::SpecialStacks() const {
  std::vector<engine::GameObject*> live;
  for (const engine::Ref<engine::GameObject>& orb : specialStacks)
    if (engine::GameObject* o = orb.Get()) live.push_back(o);
  return live;
}

}  // namespace Krothals
