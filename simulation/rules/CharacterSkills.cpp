// Skill actions of a character: building them from a skill-event spec, applying them, storing them
// in shots and sub-objects, and the auto-aim search.
#include <algorithm>
#include <string>

#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/SimulationError.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/content/EnumNames.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Frame.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/SimLog.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
using simkit::NullableFP;

void SkillActionArray::Add(const SkillAction& action) {
  if (count_ >= Capacity) throw simkit::SimulationError("a skill event has more than 16 effects");
  items_[static_cast<size_t>(count_++)] = action;
}

namespace Characters {

namespace {

constexpr int32_t kStoredActions = 3;                   // the fixed arrays of shots and sub-objects
constexpr FP kMineLifeTime = FP::FromRaw(655360);       // 10 s
constexpr FP kReviveBombLifeTime = FP::FromRaw(262144);  // 4 s
constexpr FP kWerewolfMaxStacks = FP::FromRaw(4 * 65536);

std::string TypeName(SkillEventType type) {
  for (const auto& member : Content::EnumMembers<SkillEventType>()) {
    if (member.Value == type) return std::string(member.Name);
  }
  return std::to_string(static_cast<int32_t>(type));
}

// Copies the actions into a component's fixed array from index 0; the rest stays None.
template <class Array>
void StoreActions(Array target, std::span<const SkillAction> actions) {
  if (actions.size() > static_cast<size_t>(kStoredActions))
    throw simkit::SimulationError("a shot or sub-object holds at most 3 skill actions");
  for (size_t i = 0; i < actions.size(); ++i) target[static_cast<int32_t>(i)] = actions[i];
}

FPVector2 PositionOf(Frame& frame, EntityRef entity) {
  const simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(entity);
  return t ? t->Position : FPVector2{};
}

// Gives the new entity its place, keeping a transform its prototype brought.
void Place(Frame& frame, EntityRef entity, FPVector2 position, FP rotation) {
  const simkit::Transform2D* existing = frame.TryGet<simkit::Transform2D>(entity);
  simkit::Transform2D placed = existing ? *existing : simkit::Transform2D{};
  placed.Position = position;
  placed.Rotation = rotation;
  frame.Add<simkit::Transform2D>(entity, placed);
}

bool IsBuffAction(SkillEventType type) {
  switch (type) {
    case SkillEventType::DOTAttack:
    case SkillEventType::BonusHP:
    case SkillEventType::BonusDamage:
    case SkillEventType::MoveSpeed:
    case SkillEventType::RobotBonusDamage:
    case SkillEventType::ReduceDamage:
    case SkillEventType::Invincible:
    case SkillEventType::ReduceKnockback:
    case SkillEventType::Stun:
    case SkillEventType::Petrification:
    case SkillEventType::CannoneerPassive:
    case SkillEventType::SpeedsterPassive1:
    case SkillEventType::SpeedsterPassive2:
    case SkillEventType::MarinePassive:
    case SkillEventType::SniperSpecial:
    case SkillEventType::SniperPassive:
    case SkillEventType::MedusaPassive:
    case SkillEventType::BomberPassive:
    case SkillEventType::VampirePassive:
    case SkillEventType::WerewolfPassive:
    case SkillEventType::SuccubusPassive:
      return true;
    default:
      return false;
  }
}

int32_t Rounded(FP amount) { return ClampToInt32(RoundToInt(amount)); }

}  // namespace

SkillActionArray GetSkillActions(Frame& frame, const Character& self, FireState fireState, const SkillEventSpec& skillSpec) {
  int level = 1;
  if (const Player* player = frame.TryGet<Player>(self.EntityRef)) {
    switch (fireState) {
      case FireState::RobotAttack:
      case FireState::RobotSkill:
      case FireState::RobotPassive:
        level = player->RobotLevel;
        break;
      case FireState::PilotSkill:
      case FireState::PilotPassive:
        level = player->PilotLevel;
        break;
      default:
        break;
    }
    level = std::min(level, SkillEventSpec::MaxLevel);
  }
  const std::vector<FP>& amounts = skillSpec.ValueLevel(level);
  const std::vector<FP>& rawAmounts = skillSpec.ValueLevel(1);
  const FP castAngle = GetCastAngle(frame, self);

  SkillActionArray actions;
  for (size_t i = 0; i < skillSpec.TypeID.size(); ++i) {
    const SkillEventType type = skillSpec.TypeID[i];
    if (type == SkillEventType::None) continue;
    if (i >= amounts.size() || i >= rawAmounts.size() || i >= skillSpec.BuffDuration.size())
      throw simkit::SimulationError(skillSpec.Path + ": " + SkillEventSpec::ValueLevelFieldName(level) +
                                    " or BuffDuration has fewer columns than TypeID");
    FP amount = amounts[i];
    FP rawAmount = rawAmounts[i];
    if (type == SkillEventType::Attack) {
      amount = GetAmplifiedDamage(frame, self, amount, fireState);
      rawAmount = GetAmplifiedDamage(frame, self, rawAmount, fireState);
    }
    SkillAction action{};
    action.EventType = type;
    action.CastAngle = castAngle;
    action.RawValue = rawAmount;
    action.Value = amount;
    const FP duration = skillSpec.BuffDuration[i];
    action.BuffDuration = duration > FP{} ? NullableFP::Of(duration) : NullableFP::Empty();
    actions.Add(action);
  }
  return actions;
}

FP GetCastAngle(Frame& frame, const Character& self) {
  if (const Player* player = frame.TryGet<Player>(self.EntityRef)) return player->FireStateAngle;
  if (const simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(self.EntityRef)) return t->Rotation;
  return FP{};
}

void ProcessSkillActions(Frame& frame, EntityRef self, EntityRef source, std::span<const SkillAction> actions) {
  const Character* target = frame.TryGet<Character>(self);
  if (!target || target->IsDead || IsBuffExists(frame, *target, CharacterBuffType::Disappear)) return;
  // NPCs and train cargo take the level-1 amounts.
  const bool levelOne = frame.Has<NPC>(self) || frame.Has<Train>(self);
  for (const SkillAction& action : actions) {
    if (action.EventType == SkillEventType::None) continue;
    // An action that killed the character (or destroyed a container) leaves nothing for the rest.
    target = frame.TryGet<Character>(self);
    if (!target || target->IsDead) return;
    const FP amount = levelOne ? action.RawValue : action.Value;
    switch (action.EventType) {
      case SkillEventType::Attack:
        OnDamaged(frame, self, source, Rounded(amount));
        break;
      case SkillEventType::Heal:
        OnHealed(frame, self, source, Rounded(amount));
        break;
      case SkillEventType::SourcePercentHeal:
        if (const Character* author = frame.TryGet<Character>(source); author && !author->IsDead)
          OnHealed(frame, source, source, Rounded(MulSaturated(amount, FP::FromInt(author->MaxHP))));
        break;
      case SkillEventType::Knockback:
        ApplyKnockback(frame, self, action);
        break;
      case SkillEventType::WerewolfSpecial:
        // The stacks go to the author, one per character hit, up to 4.
        if (const Character* author = frame.TryGet<Character>(source)) {
          CharacterBuff* stacks = nullptr;
          if (TryGetBuff(frame, *author, CharacterBuffType::WerewolfSpecial, stacks)) {
            if (stacks->SubTime < kWerewolfMaxStacks) stacks->SubTime += simkit::FPConst::_1;
          } else {
            AddBuff(frame, source, CharacterBuffType::WerewolfSpecial, source, action.BuffDuration, amount);
          }
        }
        break;
      case SkillEventType::SuccubusSpecial: {
        AddBuff(frame, self, CharacterBuffType::SuccubusSpecial, source, action.BuffDuration, amount);
        const FP time = action.BuffDuration.HasValueSet() ? action.BuffDuration.Value : FP{};
        frame.Events().EffectEvent(self, EffectType::SuccubusBuff, {}, {}, time);
        break;
      }
      default:
        if (IsBuffAction(action.EventType)) {
          AddBuff(frame, self, static_cast<CharacterBuffType>(action.EventType), source, action.BuffDuration, amount);
        } else {
          SimLog::Warning("Unknown type: " + TypeName(action.EventType));
        }
        break;
    }
  }
}

void ProcessSkillActions(Frame& frame, EntityRef self, EntityRef source, simkit::FixedArray<const SkillAction> actions) {
  std::array<SkillAction, kStoredActions> copy{};
  const size_t count = std::min(copy.size(), static_cast<size_t>(actions.Length));
  std::copy_n(actions.begin(), count, copy.begin());
  ProcessSkillActions(frame, self, source, std::span<const SkillAction>(copy.data(), count));
}

void ProcessSkillActions(Frame& frame, EntityRef self, EntityRef source, simkit::FixedArray<SkillAction> actions) {
  ProcessSkillActions(frame, self, source, simkit::FixedArray<const SkillAction>{actions.Data, actions.Length});
}

EntityRef CreateProjectile(Frame& frame, EntityRef self, const SkillSpec& skillSpec, std::span<const SkillAction> actions,
                           FP angle, NullableFP distance, FP offset) {
  const ProjectileSpec* spec = simkit::FindAsset<ProjectileSpec>(frame, SpecPaths::Projectile(skillSpec.Projectile));
  if (!spec) throw simkit::SimulationError("no projectile spec " + SpecPaths::Projectile(skillSpec.Projectile));
  frame.Get<Character>(self).ForceVisibleTime = Consts::ForceVisibleTime;  // firing reveals the shooter
  const FPVector2 direction = Utilities::GetUp(angle);
  FPVector2 position = PositionOf(frame, self);
  if (offset > FP{}) position += direction * offset;
  const uint64_t specId = spec->Id;

  EntityRef shot;
  if (spec->Type == ProjectileType::Straight || spec->Type == ProjectileType::Homing) {
    shot = simkit::CreateEntity(frame, SpecPaths::EntityPrototype("Projectile"));
    frame.SetCullable(shot, true);
    Projectile& p = frame.Add<Projectile>(shot, Projectile{});
    p.Source = self;
    p.ProjectileSpec.Id = specId;
    p.Velocity = direction * MulSaturated(spec->Speed, Consts::MeterBase);
    // The part of the flight already behind the spawn point (the spec's own speed, not scaled).
    p.Time = offset > FP{} ? spec->LifeTime - offset / spec->Speed : spec->LifeTime;
    StoreActions(p.Actions(), actions);
    if (auto* collider = frame.TryGet<simkit::PhysicsCollider2D>(shot)) collider->Shape = simkit::Shape2D::MakeCircle(spec->Size);
  } else {
    if (!distance.HasValueSet()) throw simkit::SimulationError("a lobbed shot needs a cast distance");
    shot = simkit::CreateEntity(frame, SpecPaths::EntityPrototype("CurveProjectile"));
    frame.SetCullable(shot, true);
    CurveProjectile& p = frame.Add<CurveProjectile>(shot, CurveProjectile{});
    p.Source = self;
    p.ProjectileSpec.Id = specId;
    p.Radius = spec->Size;
    // Negative when the cast is nearer than the spawn offset: the shot then flies back to the aim.
    p.Distance = distance.Value - offset;
    FP flightTime;
    if (spec->Type == ProjectileType::CurveBySpeed) {
      const FP speed = MulSaturated(spec->Speed, Consts::MeterBase);
      p.Velocity = direction * (p.Distance < FP{} ? -speed : p.Distance > FP{} ? speed : FP{});
      flightTime = simkit::FPMath::Abs(p.Distance) / speed;
    } else {
      p.Velocity = direction * (p.Distance / spec->LifeTime);
      flightTime = spec->LifeTime;
    }
    // A shot lands on a tick: one that has no way to go lands on the next one.
    if (flightTime <= FP{}) flightTime = frame.Global()->DeltaTime;
    p.LifeTime = flightTime;
    p.Time = flightTime;
    StoreActions(p.Actions(), actions);
  }
  Place(frame, shot, position, angle);
  return shot;
}

EntityRef CreateSubObject(Frame& frame, EntityRef self, std::span<const SkillAction> actions, SubObjectType type,
                          FPVector2 position) {
  if (type != SubObjectType::BomberSkill && type != SubObjectType::BomberPassive) return EntityRef::None();
  const EntityRef entity = simkit::CreateEntity(frame, SpecPaths::EntityPrototype("SubObject"));
  frame.SetCullable(entity, true);
  SubObject& s = frame.Add<SubObject>(entity, SubObject{});
  s.Type = type;
  s.EntityRef = self;
  s.LifeTime = type == SubObjectType::BomberSkill ? kMineLifeTime : kReviveBombLifeTime;
  StoreActions(s.Actions(), actions);
  const simkit::Transform2D* existing = frame.TryGet<simkit::Transform2D>(entity);
  Place(frame, entity, position, existing ? existing->Rotation : FP{});
  return entity;
}

bool TryGetAutoAimData(Frame& frame, const Character& self, FP& angle, FP& outDistance) {
  angle = FP{};
  outDistance = FP{};
  const simkit::Transform2D* own = frame.TryGet<simkit::Transform2D>(self.EntityRef);
  if (!own) return false;
  const FPVector2 from = own->Position;
  FP best = Consts::AutoAimRadius;
  FPVector2 toBest;
  bool found = false;
  frame.ForEach<Character>([&](EntityRef entity, Character& other) {
    if (entity == self.EntityRef) return;
    const simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(entity);
    if (!t || IsBuffExists(frame, other, CharacterBuffType::Disappear) || !IsVisible(frame, self, &other)) return;
    // On equal distances the later one in entity order wins.
    if (FPVector2::DistanceAtMost(from, t->Position, best)) {
      best = FPVector2::Distance(from, t->Position);
      toBest = t->Position - from;
      found = true;
    }
  });
  if (!found) return false;
  angle = Utilities::GetAngle(toBest);
  outDistance = best;
  return true;
}

}  // namespace Characters
}  // namespace Sim
