#include "simulation/scripts/ScriptActions.h"

#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Scripts {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

SkillActionArray BuildActions(Frame& frame, EntityRef self, FireState buildState, const SkillEventSpec* event) {
  const Character* character = frame.TryGet<Character>(self);
  if (!event || !character) return {};
  return Characters::GetSkillActions(frame, *character, buildState, *event);
}

}  // namespace

const SkillSpec* FindSkill(Frame& frame, int32_t id) { return simkit::FindAsset<SkillSpec>(frame, SpecPaths::Skill(id)); }

std::vector<const SkillEventSpec*> EventsOf(Frame& frame, const SkillSpec* skill) {
  if (!skill) return {};
  return Utilities::GetSkillEventSpecs(frame, skill->Event);
}

const SkillEventSpec* FirstEvent(const std::vector<const SkillEventSpec*>& specs) {
  return specs.empty() ? nullptr : specs.front();
}

Player* PlayerIn(Frame& frame, EntityRef self, FireState state) {
  Player* player = frame.TryGet<Player>(self);
  return player && player->FireState == state ? player : nullptr;
}

void HoldUpperBody(Frame& frame, EntityRef self, FP time) {
  if (Player* player = frame.TryGet<Player>(self)) {
    player->UpperTargetAngle = player->FireStateAngle;
    player->UpperTargetTime = time;
  }
}

void EndSkill(Frame& frame, EntityRef self) {
  if (Player* player = frame.TryGet<Player>(self)) player->FireState = FireState::None;
}

void ApplyToSelf(Frame& frame, EntityRef self, FireState buildState, const SkillEventSpec* event) {
  const SkillActionArray actions = BuildActions(frame, self, buildState, event);
  if (actions.Count() > 0) Characters::ProcessSkillActions(frame, self, self, actions);
}

EntityRef Shoot(Frame& frame, EntityRef self, const SkillSpec& skill, FireState buildState, const SkillEventSpec* event,
                FP offset) {
  const Player* player = frame.TryGet<Player>(self);
  if (!player || !frame.Has<Character>(self)) return EntityRef::None();
  const FP angle = player->FireStateAngle;
  const FP distance = player->FireStateDistance;
  const SkillActionArray actions = BuildActions(frame, self, buildState, event);
  return Characters::CreateProjectile(frame, self, skill, actions, angle, simkit::NullableFP::Of(distance), offset);
}

void StrikeBox(Frame& frame, EntityRef self, FireState buildState, const SkillEventSpec* event, const Strike& strike) {
  const Player* player = frame.TryGet<Player>(self);
  const simkit::Transform2D* own = frame.TryGet<simkit::Transform2D>(self);
  if (!player || !own) return;
  const FP angle = player->FireStateAngle;
  const FPVector2 centre = own->Position + Utilities::GetUp(angle) * strike.Distance;
  const simkit::HitCollection hits = simkit::Physics2D(frame).OverlapBox(
      centre, angle, strike.Extents, Consts::LayerMaskDefault, Consts::QueryOptionsDefault);
  const SkillActionArray actions = BuildActions(frame, self, buildState, event);
  for (const simkit::Hit2D& hit : hits) {
    if (hit.Entity == self) continue;
    const Character* target = frame.TryGet<Character>(hit.Entity);
    if (!target) continue;
    if (strike.LivingOnly && (target->IsDead || Characters::IsBuffExists(frame, *target, CharacterBuffType::Disappear)))
      continue;
    Characters::ProcessSkillActions(frame, hit.Entity, self, actions);
    if (const simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(hit.Entity))
      frame.Events().EffectEvent(EntityRef::None(), strike.Effect, t->Position, FP{}, FP{});
  }
  if (Character* character = frame.TryGet<Character>(self)) character->ForceVisibleTime = Consts::ForceVisibleTime;
}

}  // namespace Sim::Scripts
