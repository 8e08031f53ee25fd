/*
 * Plays the Guardian's attack, two box strikes, and its skill, one set of actions applied to
 * itself. The fire state picks the timeline, and each step runs in the tick whose span from
 * previousMs to currentMs contains its time. The script object stores no progress, so leaving the
 * fire state early leaves the later steps undone.
 */
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"

namespace Sim::Robots {

using simkit::EntityRef;
using simkit::FP;

namespace {

constexpr FP kAttackUpperHold = FP::FromRaw(55675);  // about 0.85 s
constexpr int64_t kStrikeMs[] = {230, 630};
const Scripts::Strike kStrike{{FP::FromInt(3), FP::FromInt(3)}, FP::FromRaw(98304) /* 1.5 */};
constexpr int64_t kAttackEndMs = 830;

constexpr int64_t kSkillApplyMs = 30;
// Leaves the Guardian in the skill state for 2000 ms after the actions are applied at 30.
constexpr int64_t kSkillEndMs = 2030;

}  // namespace

void Guardian::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  const Player* player = frame.TryGet<Player>(entity);
  if (!player) return;

  if (player->FireState == FireState::RobotAttack) {
    if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kAttackUpperHold);
    // A tick from 200 to 250 lands only the strike at 230; one long enough to span both times
    // lands both.
    for (int64_t ms : kStrikeMs) {
      if (IsTriggered(ms, previousMs, currentMs))
        Scripts::StrikeBox(frame, entity, FireState::RobotAttack, Scripts::FirstEvent(AttackEventSpecs), kStrike);
    }
    if (IsTriggered(kAttackEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  } else if (player->FireState == FireState::RobotSkill) {
    if (IsTriggered(kSkillApplyMs, previousMs, currentMs))
      Scripts::ApplyToSelf(frame, entity, FireState::RobotSkill, Scripts::FirstEvent(SkillEventSpecs));
    if (IsTriggered(kSkillEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  }
}

}  // namespace Sim::Robots
