#include "simulation/systems/TutorialSubSystem.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Door.h"
#include "simulation/model/Events.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "simulation/systems/NPCSystem.h"
#include "simulation/systems/TutorialSystem.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr std::array<FP, TutorialSubSystem::doorCount> kDoorRotations{
    FP::FromRaw(154305), FP::FromRaw(-137160), FP::FromRaw(-131445),
    FP::FromRaw(154305), FP::FromRaw(154305),  FP::FromRaw(154305),
};

bool HasContent(const Frame& f) { return f.Context() && f.Context()->Assets; }

const SkillSpec* SkillOf(const Frame& f, int32_t id) {
  return simkit::FindAsset<SkillSpec>(f, SpecPaths::Skill(id));
}

// Turns toward the way it goes, or when standing toward its target.
void Turn(Frame& f, EntityRef e, const NPC& npc) {
  const auto& body = f.Get<simkit::PhysicsBody2D>(e);
  auto& transform = f.Get<simkit::Transform2D>(e);
  const FP turn = TutorialSubSystem::turnRate * f.DeltaTime();
  if (body.Velocity.Magnitude() >= FP::FromRaw(1)) {
    transform.Rotation = simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(body.Velocity), turn);
  } else if (const FPVector2 toTarget = npc.TargetPosition - transform.Position; toTarget != FPVector2{}) {
    transform.Rotation = simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(toTarget), turn);
  }
}

FPVector2 Toward(FPVector2 from, FPVector2 to, FP speed) { return (to - from).Normalized() * speed; }

// The boss's shot at its target, stopped short at the first wall (or closed door) on the way.
void Shoot(Frame& f, EntityRef e, const NPC& npc, FPVector2 position) {
  const SkillSpec* skill = SkillOf(f, npc.ActiveSkill);
  if (!skill) return;
  const std::vector<const SkillEventSpec*> events = Utilities::GetSkillEventSpecs(f, skill->Event);
  if (events.empty() || !events[0]) return;
  const FireState state = npc.Type == NPCType::PilotPowerNPC ? FireState::PilotSkill : FireState::RobotAttack;
  const SkillActionArray actions = Characters::GetSkillActions(f, f.Get<Character>(e), state, *events[0]);
  const FPVector2 toTarget = npc.TargetPosition - position;
  const FP angle = Utilities::GetAngle(toTarget);
  FP distance = toTarget.Magnitude();
  if (distance > FP{}) {
    const simkit::Physics2D physics(f);
    const std::optional<simkit::Hit2D> hit =
        physics.LineCast(position, position + Utilities::GetUp(angle) * distance, TutorialSubSystem::wallLayerMask,
                         simkit::QueryOptions::HitAll);
    if (hit) distance = FPVector2::Distance(position, hit->Point);
  }
  Characters::CreateProjectile(f, e, *skill, actions.Span(), angle, simkit::NullableFP::Of(distance),
                               TutorialSubSystem::projectileOffset);
}

}  // namespace

FPVector2 TutorialSubSystem::SpawnPosition(NPCType type) {
  switch (type) {
    case NPCType::PilotPowerNPC: return pilotPowerNPCPosition;
    case NPCType::ShieldNPC: return shieldNPCPosition;
    case NPCType::BossNPC: return bossNPCPosition;
    default: return FPVector2{};
  }
}

FP TutorialSubSystem::SpawnRotation(NPCType type) {
  switch (type) {
    case NPCType::PilotPowerNPC: return pilotPowerNPCRotation;
    case NPCType::ShieldNPC: return shieldNPCRotation;
    case NPCType::BossNPC: return bossNPCRotation;
    default: return FP{};
  }
}

void TutorialSubSystem::OnInit(Frame& f) {
  if (!HasContent(f) || f.RuntimeConfig().GameMode != GameMode::Tutorial) return;
  // The monsters' and doors' places are the tutorial course's; a tutorial-mode match on another
  // map (a test ground) gets neither.
  const simkit::Map* map = simkit::FrameMap(f);
  if (!map || map->Path != SpecPaths::MapTutorial) return;
  if (const auto* list = simkit::FindAsset<NPCSpec>(f, SpecPaths::TutorialNPCList)) {
    for (const NPCSpec::Item& row : list->Items) {
      const EntityRef e = NPCSystem::CreateNPC(f, row, SpawnPosition(row.type));
      f.Get<simkit::Transform2D>(e).Rotation = SpawnRotation(row.type);
    }
  }
  for (int32_t i = 0; i < doorCount; ++i) {
    const EntityRef e = simkit::CreateEntity(f, doorPrototype);
    f.SetCullable(e, true);
    Door door{};
    door.DoorIndex = i;
    door.IsOpen = simkit::QBoolean(false);
    door.EntityRef = e;
    if (Door* existing = f.TryGet<Door>(e)) {
      *existing = door;
    } else {
      f.Add<Door>(e, door);
    }
    const simkit::Transform2D placed{TutorialSystem::DoorPoint(i), kDoorRotations[static_cast<size_t>(i)]};
    if (auto* t = f.TryGet<simkit::Transform2D>(e)) {
      *t = placed;
    } else {
      f.Add<simkit::Transform2D>(e, placed);
    }
  }
}

void TutorialSubSystem::Update(Frame& f) {
  const auto step = static_cast<TutorialStep>(f.Global()->TutorialStep);

  entities_.clear();
  f.ForEach<NPC>([&](EntityRef e, NPC&) { entities_.push_back(e); });
  for (const EntityRef e : entities_) {
    if (!f.Has<NPC>(e) || !f.Has<Character>(e) || !f.Has<simkit::Transform2D>(e) || !f.Has<simkit::PhysicsBody2D>(e))
      continue;
    if (f.IsCulled(e) || f.Get<Character>(e).IsDead) continue;
    f.Get<simkit::PhysicsBody2D>(e).Velocity = FPVector2{};
    const NPC& npc = f.Get<NPC>(e);
    if (npc.Type == NPCType::ShieldNPC && step == TutorialStep::NPCTalk_2) {
      const Character& c = f.Get<Character>(e);
      const FPVector2 position = f.Get<simkit::Transform2D>(e).Position;
      if (FPVector2::Distance(position, shieldNPCWalkTarget) >= walkArrival)
        f.Get<simkit::PhysicsBody2D>(e).Velocity =
            Toward(position, shieldNPCWalkTarget, npc.MoveSpeed * Characters::GetMoveSpeedMultiplier(f, c));
      if (Characters::IsMoveable(f, c)) Turn(f, e, npc);
    } else if (npc.Type == NPCType::BossNPC && step == TutorialStep::NPCBattle_3) {
      if (!UpdateBoss(f, e)) break;
    }
  }

  f.ForEach<Door>([&](EntityRef e, Door& door) {
    auto* collider = f.TryGet<simkit::PhysicsCollider2D>(e);
    if (!collider || f.IsCulled(e)) return;
    const bool open = TutorialSystem::IsDoorOpen(door.DoorIndex, step);
    door.IsOpen = simkit::QBoolean(open);
    collider->Layer = open ? openDoorLayer : wallLayer;
  });
}

bool TutorialSubSystem::UpdateBoss(Frame& f, EntityRef e) {
  const FP dt = f.DeltaTime();
  // A working copy: the shot below may move the stores.
  NPC npc = f.Get<NPC>(e);
  const Character c = f.Get<Character>(e);
  const FPVector2 position = f.Get<simkit::Transform2D>(e).Position;

  // The human is the only player of a tutorial.
  EntityRef followed = EntityRef::None();
  f.ForEach<Player>([&](EntityRef pe, Player&) {
    if (followed.IsNone()) followed = pe;
  });
  npc.FollowEntity = followed;

  if (!Characters::IsMoveable(f, c)) {
    f.Get<NPC>(e) = npc;
    return true;
  }

  if (npc.State == NPCState::Action) {
    if (npc.ActionTime < FP{}) {
      npc.ActionTime = FP::FromInt(100);  // one shot per action
      Shoot(f, e, npc, position);
      if (!f.Has<NPC>(e) || !f.Has<simkit::PhysicsBody2D>(e) || !f.Has<simkit::Transform2D>(e)) return true;
    } else {
      npc.ActionTime -= dt;
    }
    if (npc.StateTime < FP{}) {
      npc.State = NPCState::Following;
    } else {
      npc.StateTime -= dt;
    }
  } else {
    const Character* target = f.TryGet<Character>(followed);
    if (const auto* t = f.TryGet<simkit::Transform2D>(followed)) npc.TargetPosition = t->Position;
    // Ready at 0 or below, so a cooldown that runs down exactly to 0 does not hold it back.
    if (target && target->HP >= bossTargetMinHP && npc.ActionCooldown <= FP{} &&
        Characters::IsSkillCastable(f, c, SkillOf(f, npc.ActiveSkill), FireState::None)) {
      f.Events().NPCActionEvent(e);
      npc.State = NPCState::Action;
      npc.StateTime = bossStateTime;
      npc.ActionCooldown = SkillOf(f, npc.ActiveSkill)->Cooldown;
      npc.ActionTime = bossActionTime;
      f.Get<NPC>(e) = npc;
      return false;
    }
  }
  if (npc.ActionCooldown > FP{}) npc.ActionCooldown -= dt;

  // Pacing between the two ends; PatrolRange says which end it heads for.
  FPVector2 end = npc.PatrolRange != FP{} ? bossPatrolEnd1 : bossPatrolEnd2;
  if (FPVector2::Distance(position, end) <= patrolArrival) {
    if (npc.PatrolRange != FP{}) {
      npc.PatrolRange = FP{};
      end = bossPatrolEnd2;
    } else {
      npc.PatrolRange = FP::FromInt(1);
      end = bossPatrolEnd1;
    }
  }
  if (npc.State != NPCState::Action)
    f.Get<simkit::PhysicsBody2D>(e).Velocity =
        Toward(position, end, npc.MoveSpeed * Characters::GetMoveSpeedMultiplier(f, c));
  f.Get<NPC>(e) = npc;
  Turn(f, e, npc);
  return true;
}

}  // namespace Sim
