/*
 * Plays the Marine's three-strike attack and its anchor skill. The attack follows fixed times, but
 * the skill has no end time: UpdateAnchor moves the anchor once per tick and ends the skill when
 * its length is back to zero. Progress lives in the MarineSkillState buff, since the script object
 * is const and shared by its hooks. OnStateExit undoes the holds, however the skill came to end.
 */
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"

namespace Sim::Robots {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr FP kAttackUpperHold = FP::FromRaw(55675);  // about 0.85 s
constexpr int64_t kStrikeMs[] = {200, 400, 600};
const Scripts::Strike kStrike{{FP::FromInt(2), FP::FromInt(4)}, FP::FromRaw(98304) /* 1.5 */};
constexpr int64_t kAttackEndMs = 830;

// Held for the whole skill; the state exit lets go.
constexpr FP kSkillUpperHold = FP::FromRaw(6553600);  // 100 s
constexpr FP kSkillVisibleTime = FP::FromRaw(6553);   // 0.1 s
// Nothing here writes SubTime before the first UpdateAnchor reads it, so the flight out relies on
// a fresh buff holding zero.
constexpr FP kPhaseOut = FP{};
constexpr FP kPhaseBack = simkit::FPConst::_1;
constexpr int32_t kHookMask = 1 << 8;                 // characters
constexpr int32_t kStopMask = (1 << 11) | (1 << 16);  // walls and blockers

// Gives null when the entity has no Character or the buff is absent. The pointer leads to the buff
// itself, so look it up again after anything that may change the buff list.
CharacterBuff* StateOf(Frame& frame, EntityRef entity) {
  const Character* character = frame.TryGet<Character>(entity);
  CharacterBuff* state = nullptr;
  if (!character || !Characters::TryGetBuff(frame, *character, CharacterBuffType::MarineSkillState, state)) return nullptr;
  return state;
}

// Lets the hooked character go: the holds this Marine gave it end.
void Release(Frame& frame, EntityRef marine, EntityRef hooked) {
  // Naming the Marine as source limits the removal to its own hold; holds from other sources stay
  // on the character.
  if (!hooked.IsNone()) Characters::RemoveBuff(frame, hooked, CharacterBuffType::HoldPosition, marine);
  if (CharacterBuff* state = StateOf(frame, marine)) state->SubEntity = EntityRef::None();
}

}  // namespace

void Marine::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  const Player* player = frame.TryGet<Player>(entity);
  if (!player) return;

  if (player->FireState == FireState::RobotAttack) {
    if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kAttackUpperHold);
    for (int64_t ms : kStrikeMs) {
      if (IsTriggered(ms, previousMs, currentMs))
        Scripts::StrikeBox(frame, entity, FireState::RobotAttack, Scripts::FirstEvent(AttackEventSpecs), kStrike);
    }
    if (IsTriggered(kAttackEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  } else if (player->FireState == FireState::RobotSkill) {
    if (IsTriggered(0, previousMs, currentMs)) {
      Characters::AddBuff(frame, entity, CharacterBuffType::MarineSkillState, entity, simkit::NullableFP::Empty(), FP{});
      Characters::AddBuff(frame, entity, CharacterBuffType::HoldPosition, entity, simkit::NullableFP::Empty(), FP{});
      Scripts::HoldUpperBody(frame, entity, kSkillUpperHold);
    }
    // Without its state (a full buff list dropped it) the skill cannot run: it ends at once and the
    // state exit undoes the rest.
    if (!StateOf(frame, entity)) {
      Scripts::EndSkill(frame, entity);
      return;
    }
    // Runs from the starting tick on. At about 30.4 units per second, the 16.8 units take some
    // 0.55 s each way, so an anchor that meets nothing returns after about 1.1 s.
    UpdateAnchor(frame, entity);
    if (Character* character = frame.TryGet<Character>(entity))
      character->ForceVisibleTime = simkit::FPMath::Max(character->ForceVisibleTime, kSkillVisibleTime);
  }
}

// Moves the anchor by one tick, either outward while looking for a character or a wall, or back
// while dragging what it hooked. The tick that hooks someone only turns the phase; dragging starts
// with the next one.
void Marine::UpdateAnchor(Frame& frame, EntityRef entity) const {
  const CharacterBuff* state = StateOf(frame, entity);
  const simkit::Transform2D* own = frame.TryGet<simkit::Transform2D>(entity);
  if (!state || !own) return;
  // Worked on copies and written back: the actions below may change the Marine's buff list.
  FP length = state->Value;
  FP phase = state->SubTime;
  EntityRef hooked = state->SubEntity;
  const FPVector2 origin = own->Position;
  const FPVector2 direction = Utilities::GetUp(frame.Get<Player>(entity).FireStateAngle);
  const FP angle = frame.Get<Player>(entity).FireStateAngle;
  // The base offset keeps the anchor ahead of the Marine: length 0 lies about 0.96 units in front,
  // the full 16.8 about 17.8.
  auto anchorAt = [&](FP l) { return origin + direction * (l + AnchorBaseOffset); };
  const FP step = frame.Global()->DeltaTime * AnchorSpeed;
  bool ended = false;

  if (phase == kPhaseOut) {
    length += step;
    // Reaching full length turns the anchor round without probing, so this tick hooks nobody.
    if (length >= AnchorMaxLength) {
      length = AnchorMaxLength;
      phase = kPhaseBack;
    } else {
      // The circle's centre trails the tip by half a radius: at length 5 it is 5 - 0.6 + 0.96,
      // about 5.36 units from the Marine.
      const FPVector2 probe = anchorAt(length - AnchorRadius / 2);
      const simkit::Physics2D physics(frame);
      const simkit::HitCollection hits = physics.Overlap(probe, angle, simkit::Shape2D::MakeCircle(AnchorRadius), kHookMask,
                                                         Consts::QueryOptionsDefault);
      for (const simkit::Hit2D& hit : hits) {
        if (hit.Entity == entity) continue;
        const Character* target = frame.TryGet<Character>(hit.Entity);
        if (!target || target->IsDead || Characters::IsBuffExists(frame, *target, CharacterBuffType::Disappear)) continue;
        hooked = hit.Entity;
        phase = kPhaseBack;
        const Character& marine = frame.Get<Character>(entity);
        const SkillEventSpec* event = Scripts::FirstEvent(SkillEventSpecs);
        // Without an event spec the character is still hooked and dragged, only no actions are
        // applied.
        if (event) {
          const SkillActionArray actions = Characters::GetSkillActions(frame, marine, FireState::RobotSkill, *event);
          Characters::ProcessSkillActions(frame, hooked, entity, actions);
        }
        frame.Events().EffectEvent(EntityRef::None(), EffectType::MarineSkillHit, probe, FP{}, FP{});
        break;
      }
      // Walls count only if this probe hooked nobody, so a character touched together with a wall
      // is still caught.
      if (phase == kPhaseOut &&
          !physics.Overlap(probe, angle, simkit::Shape2D::MakeCircle(AnchorRadius), kStopMask, simkit::QueryOptions::HitAll)
               .Empty())
        phase = kPhaseBack;
    }
  } else {
    length -= step;
    // The hooked entity may have lost these components since the last tick; the anchor then
    // returns without dragging.
    if (!hooked.IsNone() && frame.Has<Character>(hooked) && frame.Has<simkit::Transform2D>(hooked)) {
      const Character& target = frame.Get<Character>(hooked);
      CharacterBuff* hold = nullptr;
      // Checked each tick, so the hold comes back if something else removed it during the drag.
      if (!Characters::TryGetBuff(frame, target, CharacterBuffType::HoldPosition, entity, hold))
        Characters::AddBuff(frame, hooked, CharacterBuffType::HoldPosition, entity, simkit::NullableFP::Empty(), FP{});
      frame.Get<simkit::Transform2D>(hooked).Position = anchorAt(length);
      // At a length of 1.8 or less, about 2.76 units from the Marine, the character is let go and
      // the anchor covers the rest empty. The Character is fetched anew because the hold may just
      // have been added.
      if (length <= AnchorDropLength || !Characters::IsCollidable(frame, frame.Get<Character>(hooked))) {
        Characters::RemoveBuff(frame, hooked, CharacterBuffType::HoldPosition, entity);
        hooked = EntityRef::None();
      }
    }
    ended = length <= FP{};
  }

  // The pointer taken at the top may be stale by now. If the buff is gone nothing is written, and
  // the next Update ends the skill.
  if (CharacterBuff* written = StateOf(frame, entity)) {
    written->Value = length;
    written->SubTime = phase;
    written->SubEntity = hooked;
  }
  // Comes after the write-back so that the state exit reads the current SubEntity.
  if (ended) Scripts::EndSkill(frame, entity);
}

void Marine::OnStateExit(Frame& frame, EntityRef entity, FireState state) const {
  if (state != FireState::RobotSkill) return;
  // Must precede the removal of the state buff, the only record of who is hooked.
  if (const CharacterBuff* skill = StateOf(frame, entity)) Release(frame, entity, skill->SubEntity);
  Characters::RemoveBuff(frame, entity, CharacterBuffType::MarineSkillState);
  Characters::RemoveBuff(frame, entity, CharacterBuffType::HoldPosition, entity);
  // The upper body was held for 100 s, far beyond the skill, so it has to be cleared by hand.
  if (Player* player = frame.TryGet<Player>(entity)) player->UpperTargetTime = FP{};
}

}  // namespace Sim::Robots
