#include "simulation/systems/NPCSystem.h"

#include <optional>
#include <string>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/NavMesh.h"
#include "platform/simkit/NavMeshPathfinder.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/SimulationError.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/Events.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

bool HasContent(const Frame& f) { return f.Context() && f.Context()->Assets; }

const SkillSpec* SkillOf(const Frame& f, int32_t id) {
  return simkit::FindAsset<SkillSpec>(f, SpecPaths::Skill(id));
}

FP CooldownOf(const SkillSpec* skill) { return skill ? skill->Cooldown : FP{}; }

// A skill is ready once its cooldown has run down to 0.
bool Ready(const NPC& npc) { return npc.ActionCooldown <= FP{}; }

NPCState AfterAction(NPCType type) { return type == NPCType::ShieldNPC ? NPCState::Roaming : NPCState::Following; }

// The shot (or, for a shield monster, the self-shield) of an action.
void Act(Frame& f, EntityRef e, const NPC& npc, FPVector2 position) {
  const SkillSpec* skill = SkillOf(f, npc.ActiveSkill);
  if (!skill) return;
  const std::vector<const SkillEventSpec*> events = Utilities::GetSkillEventSpecs(f, skill->Event);
  if (events.empty() || !events[0]) return;
  const Character self = f.Get<Character>(e);
  if (npc.Type == NPCType::ShieldNPC) {
    const SkillActionArray actions = Characters::GetSkillActions(f, self, FireState::None, *events[0]);
    Characters::ProcessSkillActions(f, e, e, actions.Span());
    return;
  }
  const FireState state = npc.Type == NPCType::PilotPowerNPC ? FireState::PilotSkill : FireState::RobotAttack;
  const SkillActionArray actions = Characters::GetSkillActions(f, self, state, *events[0]);
  const FPVector2 toTarget = npc.TargetPosition - position;
  const FP angle = Utilities::GetAngle(toTarget);
  FP distance = toTarget.Magnitude();
  if (distance >= FP::FromRaw(1)) {
    const simkit::Physics2D physics(f);
    const std::optional<simkit::Hit2D> hit = physics.LineCast(
        position, position + Utilities::GetUp(angle) * distance, NPCSystem::wallLayerMask, simkit::QueryOptions::HitAll);
    if (hit) distance = FPVector2::Distance(position, hit->Point);
  }
  Characters::CreateProjectile(f, e, *skill, actions.Span(), angle, simkit::NullableFP::Of(distance),
                               NPCSystem::projectileOffset);
}

// The nearest player the monster sees (the later one on equal distance), or none.
EntityRef NearestVisiblePlayer(Frame& f, const Character& self, FPVector2 position, FP& distance) {
  EntityRef best = EntityRef::None();
  f.ForEach<Player>([&](EntityRef pe, Player&) {
    const Character* target = f.TryGet<Character>(pe);
    const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(pe);
    if (!target || !t || target->IsDead) return;
    if (Characters::IsBuffExists(f, *target, CharacterBuffType::Disappear)) return;
    if (!Characters::IsVisible(f, self, target)) return;
    if (best.IsNone() || FPVector2::DistanceAtMost(position, t->Position, distance)) {
      best = pe;
      distance = FPVector2::Distance(position, t->Position);
    }
  });
  return best;
}

}  // namespace

FP NPCSystem::GetStateTime(NPCType type) {
  switch (type) {
    case NPCType::RobotPowerNPC:
    case NPCType::PilotPowerNPC:
    case NPCType::ShieldNPC: return FP::FromRaw(62225);
    case NPCType::BossNPC: return FP::FromRaw(85150);
  }
  return FP{};
}

FP NPCSystem::GetActionTime(NPCType type) {
  switch (type) {
    case NPCType::RobotPowerNPC:
    case NPCType::PilotPowerNPC: return FP::FromRaw(19650);
    case NPCType::ShieldNPC: return FP::FromRaw(15720);
    case NPCType::BossNPC: return FP::FromRaw(32750);
  }
  return FP{};
}

void NPCSystem::OnInit(Frame& f) {
  if (!HasContent(f) || f.RuntimeConfig().GameMode != GameMode::Solo) return;
  const simkit::Map* map = simkit::FrameMap(f);
  if (!map) return;
  const auto* spawn = simkit::FindAsset<SpawnPositionSpec>(f, SpecPaths::SpawnPosition(map->Path));
  const auto* list = simkit::FindAsset<NPCSpec>(f, SpecPaths::NPCList);
  if (!spawn || !list) return;
  if (list->Items.size() > spawn->NPCPositions.size())
    throw simkit::SimulationError("too few NPC positions: " + std::to_string(spawn->NPCPositions.size()) + " for " +
                                  std::to_string(list->Items.size()) + " NPCs");

  const std::vector<int32_t> order =
      Utilities::GetRandomIndexes(f.Global()->RngSession, static_cast<int32_t>(spawn->NPCPositions.size()));
  for (size_t i = 0; i < list->Items.size(); ++i)
    CreateNPC(f, list->Items[i], spawn->NPCPositions[static_cast<size_t>(order[i])]);
}

EntityRef NPCSystem::CreateNPC(Frame& f, const NPCSpec::Item& row, FPVector2 at) {
  simkit::RNGSession& rng = f.Global()->RngSession;
  const EntityRef e = simkit::CreateEntity(f, prototype);
  const SkillSpec* skill = SkillOf(f, row.ActiveSkill);
  if (!skill) throw simkit::SimulationError("NPC skill " + std::to_string(row.ActiveSkill) + " is missing");
  f.SetCullable(e, true);

  NPC npc{};
  npc.Type = row.type;
  npc.MoveSpeed = row.MoveSpeed * Consts::MeterBase;
  npc.PatrolRange = row.PatrolRange * Consts::MeterBase;
  npc.SearchRange = row.SearchRange * Consts::MeterBase;
  npc.ChaseRange = row.ChaseRange * Consts::MeterBase;
  npc.ActiveSkill = row.ActiveSkill;
  npc.State = NPCState::Roaming;
  npc.ActionCooldown = skill->Cooldown;
  npc.TargetPosition = npc.CenterPosition = at;

  Character c{};
  c.EntityRef = e;
  c.Buffs(f.AllocateList<CharacterBuff>(buffCapacity));
  c.HP = c.MaxHP = row.HP;
  // The order of the draws is part of the match.
  c.PilotPowerLevel = static_cast<int16_t>(rng.Next(row.PilotPowerLv_min, row.PilotPowerLv_max + 1));
  c.RobotPowerLevel = static_cast<int16_t>(rng.Next(row.RobotPowerLv_min, row.RobotPowerLv_max + 1));
  c.ShieldLevel = static_cast<int16_t>(rng.Next(row.ShieldLv_min, row.ShieldLv_max + 1));
  c.MaxShield = c.Shield = Utilities::GetShieldValue(c.ShieldLevel);

  f.Add<Character>(e, c);
  f.Add<NPC>(e, npc);
  if (auto* t = f.TryGet<simkit::Transform2D>(e)) {
    t->Position = at;
  } else {
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{at, FP{}});
  }
  return e;
}

void NPCSystem::Update(Frame& f) {
  const simkit::NavMesh* mesh = nullptr;
  if (HasContent(f))
    if (const simkit::Map* map = simkit::FrameMap(f); map && !map->NavMeshes.empty()) mesh = &map->NavMeshes[0];
  entities_.clear();
  f.ForEach<NPC>([&](EntityRef e, NPC&) { entities_.push_back(e); });
  int32_t n = 0;
  for (const EntityRef e : entities_) {
    if (!f.Has<NPC>(e) || !f.Has<Character>(e) || !f.Has<simkit::Transform2D>(e) || !f.Has<simkit::PhysicsBody2D>(e))
      continue;
    if (f.IsCulled(e) || f.Get<Character>(e).IsDead) continue;
    UpdateNPC(f, e, mesh, n);
    ++n;
  }
}

void NPCSystem::UpdateNPC(Frame& f, EntityRef e, const simkit::NavMesh* mesh, int32_t n) {
  const FP dt = f.DeltaTime();
  // Working copies: the shot and the self-shield below may move the stores.
  NPC npc = f.Get<NPC>(e);
  Character c = f.Get<Character>(e);
  const FPVector2 position = f.Get<simkit::Transform2D>(e).Position;
  const bool stunned = Characters::IsStunned(f, c);
  f.Get<simkit::PhysicsBody2D>(e).Velocity = FPVector2{};

  if (Characters::IsMoveable(f, c)) {
    const NPCState from = npc.State;
    FP keepOff;
    switch (from) {
      case NPCState::Action:
        if (npc.ActionTime < FP{}) {
          npc.ActionTime = FP::FromInt(100);  // one shot per action
          Act(f, e, npc, position);
          // The action may have changed the character (or, in principle, ended it).
          if (!f.Has<NPC>(e) || !f.Has<Character>(e) || !f.Has<simkit::PhysicsBody2D>(e) ||
              !f.Has<simkit::Transform2D>(e))
            return;
          c = f.Get<Character>(e);
        } else {
          npc.ActionTime -= dt;
        }
        if (npc.StateTime < FP{}) {
          npc.State = AfterAction(npc.Type);
        } else {
          npc.StateTime -= dt;
        }
        break;
      case NPCState::Following: {
        const Character* target = f.TryGet<Character>(npc.FollowEntity);
        const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(npc.FollowEntity);
        // A fallen target is gone as well.
        if (!target || !t || target->IsDead) {
          npc.State = NPCState::Roaming;
          break;
        }
        const bool sawIt = npc.IsFolloweeVisible;
        const bool sees = Characters::IsVisible(f, c, target);
        npc.IsFolloweeVisible = sees;
        if (sees) {
          if (!FPVector2::DistanceAtMost(position, t->Position, npc.ChaseRange)) {
            npc.State = NPCState::Roaming;
          } else {
            npc.TargetPosition = t->Position;
            if (Characters::IsSkillCastable(f, c, SkillOf(f, npc.ActiveSkill), FireState::None) && Ready(npc))
              npc.State = NPCState::Action;
          }
          keepOff = keepOffDistance;
        } else {
          if (sawIt) npc.TargetPosition += (npc.TargetPosition - position).Normalized() * lostSightOvershoot;
          if (FPVector2::DistanceBelow(position, npc.TargetPosition, arrivalDistance)) npc.State = NPCState::Roaming;
        }
        break;
      }
      case NPCState::Roaming: {
        if (mesh && FPVector2::DistanceBelow(position, npc.TargetPosition, arrivalDistance)) {
          const auto* pf = f.TryGet<simkit::NavMeshPathfinder>(e);
          const simkit::NavMeshRegionMask mask = pf ? pf->RegionMask : simkit::NavMeshRegionMask{};
          FPVector2 point;
          for (int32_t i = 0; i < roamDrawTries; ++i) {
            if (mesh->FindRandomPointInRadius(npc.CenterPosition, npc.PatrolRange, mask, f.Global()->RngSession,
                                              point)) {
              npc.TargetPosition = point;
              break;
            }
          }
        }
        if (npc.Type == NPCType::ShieldNPC) {
          const bool hurt = static_cast<int64_t>(c.HP) * 65536 < static_cast<int64_t>(c.MaxHP) * shieldTriggerFraction;
          if (hurt && Characters::IsSkillCastable(f, c, SkillOf(f, npc.ActiveSkill), FireState::None) && Ready(npc))
            npc.State = NPCState::Action;
        } else if (f.Number() % 4 == n % 4) {
          FP distance;
          const EntityRef found = NearestVisiblePlayer(f, c, position, distance);
          if (!found.IsNone() && distance <= npc.SearchRange) {
            npc.FollowEntity = found;
            npc.State = NPCState::Following;
          }
        }
        break;
      }
    }

    if (npc.State != from) {
      switch (npc.State) {
        case NPCState::Action:
          f.Events().NPCActionEvent(e);
          npc.ActionCooldown = CooldownOf(SkillOf(f, npc.ActiveSkill));
          npc.StateTime = GetStateTime(npc.Type);
          npc.ActionTime = GetActionTime(npc.Type);
          break;
        case NPCState::Following: npc.IsFolloweeVisible = true; break;
        case NPCState::Roaming: npc.TargetPosition = npc.CenterPosition = position; break;
      }
    }
    if (npc.ActionCooldown > FP{}) npc.ActionCooldown -= dt;

    FPVector2 waypoint = npc.TargetPosition;
    if (auto* pf = f.TryGet<simkit::NavMeshPathfinder>(e)) {
      if (pf->Target != npc.TargetPosition) pf->SetTarget(f, e, npc.TargetPosition);
      pf = f.TryGet<simkit::NavMeshPathfinder>(e);
      waypoint = pf->CurrentWaypoint().value_or(pf->Target);
    }
    const bool keepsOff = keepOff != FP{} && FPVector2::DistanceAtMost(position, waypoint, keepOff);
    if (npc.State != NPCState::Action && !keepsOff)
      f.Get<simkit::PhysicsBody2D>(e).Velocity =
          (waypoint - position).Normalized() * (npc.MoveSpeed * Characters::GetMoveSpeedMultiplier(f, c));
  }

  auto& body = f.Get<simkit::PhysicsBody2D>(e);
  auto& transform = f.Get<simkit::Transform2D>(e);
  if (stunned) {
    if (npc.State == NPCState::Action) {
      npc.State = AfterAction(npc.Type);
      npc.ActionCooldown = CooldownOf(SkillOf(f, npc.ActiveSkill));
    }
  } else {
    const FP turn = turnRate * dt;
    if (!FPVector2::DistanceBelow(body.Velocity, FPVector2::Zero(), FP::FromRaw(1))) {
      transform.Rotation = simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(body.Velocity), turn);
    } else if (npc.TargetPosition != position) {
      transform.Rotation =
          simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(npc.TargetPosition - position), turn);
    }
  }
  if (Characters::IsCollidable(f, c)) body.Velocity += c.KnockbackPower;
  f.Get<NPC>(e) = npc;
}

}  // namespace Sim
