#pragma once
// The steps the robot and pilot scripts are made of: holding the upper body toward the skill,
// ending the skill, applying a skill event to the scripted character, shooting the skill's
// projectile and striking a box in front of the character. `self` is the player's entity; each
// step looks its components up again, since the work before it may have changed the stores.
#include <cstdint>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;
class SkillEventSpec;
class SkillSpec;
struct Player;

namespace Scripts {

// The skill spec of `id`, or null when the content has none.
const SkillSpec* FindSkill(Frame& frame, int32_t id);
// The skill-event specs of `skill`'s event list (see Utilities::GetSkillEventSpecs); none for no skill.
std::vector<const SkillEventSpec*> EventsOf(Frame& frame, const SkillSpec* skill);

// Element 0 of an event-spec list, or null when the list is empty or its first slot is.
const SkillEventSpec* FirstEvent(const std::vector<const SkillEventSpec*>& specs);

// The player of `self` while its FireState is `state`, else null (a script acts only on its own
// fire states).
Player* PlayerIn(Frame& frame, simkit::EntityRef self, FireState state);

// UpperTargetAngle = FireStateAngle and UpperTargetTime = `time` (seconds).
void HoldUpperBody(Frame& frame, simkit::EntityRef self, simkit::FP time);
// FireState = None; the player pass runs the state exit on its next tick.
void EndSkill(Frame& frame, simkit::EntityRef self);
// The actions of `event` built as `buildState`, applied to the character itself with itself as
// source. Nothing for a null event.
void ApplyToSelf(Frame& frame, simkit::EntityRef self, FireState buildState, const SkillEventSpec* event);
// Fires the projectile of `skill` along FireStateAngle, with FireStateDistance as cast distance,
// `offset` units ahead, carrying the actions of `event` built as `buildState`. Returns the shot.
simkit::EntityRef Shoot(Frame& frame, simkit::EntityRef self, const SkillSpec& skill, FireState buildState,
                        const SkillEventSpec* event, simkit::FP offset);

struct Strike {
  // Half extents of the box (its width and length along the aim).
  simkit::FPVector2 Extents;
  // From the character's position to the box's centre, along FireStateAngle.
  simkit::FP Distance;
  // The hit effect raised at every character struck.
  EffectType Effect = EffectType::GuardianAttackHit;
  // Whether dead and vanished (Disappear) characters are left out; the actions ignore them anyway.
  bool LivingOnly = true;
};
// Applies the actions of `event` (built once, as `buildState`) to every character other than
// `self` that a box turned by FireStateAngle overlaps on the characters' and containers' layers,
// raising the hit effect at each; then the striker shows for Consts::ForceVisibleTime.
void StrikeBox(Frame& frame, simkit::EntityRef self, FireState buildState, const SkillEventSpec* event,
               const Strike& strike);

}  // namespace Scripts
}  // namespace Sim
