#pragma once
// The Werewolf: the skill plays the punch sound and the voice with the punch effect under the
// pilot; the stacks of its special buff show as orbs around the pilot.
//
// Orbs: a plain copy of the buff effect follows the pilot and is shown and hidden with the
// character; its children (five authored) are the orbs. While the character has WerewolfSpecial,
// orb i is shown exactly when i <= the buff's SubTime (one more orb per stack), and once SubTime
// reaches raw 1 the shown orbs spread evenly: orb i turns 360 / (floor(SubTime) + 1) * i degrees
// about the vertical. When the buff is gone every shown orb gives way to a disappear effect at
// its first child and is hidden.
#include <vector>

#include "PilotClientData.h"

namespace Krothals {

class PilotClientData_Werewolf : public PilotClientData {
 public:
  static constexpr const char* kPunchSound = "Audios/Pilots/sfx_skill_wolf_punch";
  static constexpr const char* kPunchEffect = "Prefabs/Effects/wereWolfSkill_effect";
  static constexpr const char* kStackEffect = "Prefabs/Effects/wereWolfBuff_effect";
  static constexpr const char* kStackDisappearEffect = "Prefabs/Effects/wereWolfBuff_disappear_effect";
  static constexpr size_t kOrbCount = 5;

  // Also, the first time, the orbs.
  void Initialize(views::EntityView* view, RobotClientData* robot) override;
  // The base step, then the orbs by the buff.
  void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) override;
  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;

  // The orbs that still exist, in child order.
  std::vector<engine::GameObject*> SpecialStacks() const;

 private:
  std::vector<engine::Ref<engine::GameObject>> specialStacks;
  bool stacksMade = false;
};

}  // namespace Krothals
