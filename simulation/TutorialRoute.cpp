#include "simulation/TutorialRoute.h"

#include <optional>

#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/systems/TutorialSystem.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

// Under this distance a point counts as reached (0.25).
constexpr FP kArrival = FP::FromRaw(16384);
// Shares of the attack's range at which the route stops to shoot at a monster (0.3 to 0.5).
constexpr FP kFightShareMin = FP::FromRaw(19661);
constexpr FP kFightShareMax = FP::FromRaw(32768);

// The door that the way of `step` leads through first: the one that opens with it.
std::optional<int32_t> DoorOfStep(TutorialStep step) {
  switch (step) {
    case TutorialStep::NPCBattle_1: return 0;
    case TutorialStep::NPCDoorApproch_2: return 1;
    case TutorialStep::NPCBattle_2: return 2;
    case TutorialStep::NPCDoorApproch_3: return 3;
    case TutorialStep::NPCBattle_3: return 4;
    default: return std::nullopt;
  }
}

std::optional<NPCType> MonsterOfStep(TutorialStep step) {
  switch (step) {
    case TutorialStep::NPCBattle_1: return NPCType::PilotPowerNPC;
    case TutorialStep::NPCBattle_2: return NPCType::ShieldNPC;
    case TutorialStep::NPCBattle_3: return NPCType::BossNPC;
    default: return std::nullopt;
  }
}

// The kind of item a pick step waits for; none for the last one, which takes any.
std::optional<ItemType> ItemOfStep(TutorialStep step) {
  switch (step) {
    case TutorialStep::RobotPowerItemPick: return ItemType::RobotPower;
    case TutorialStep::PilotPowerItemPick: return ItemType::PilotPower;
    case TutorialStep::ShieldItemPick: return ItemType::Shield;
    default: return std::nullopt;
  }
}

std::optional<FPVector2> PointOfStep(TutorialStep step) {
  switch (step) {
    case TutorialStep::Move: return TutorialSystem::moveTarget;
    case TutorialStep::NPCDoorApproch_1: return TutorialSystem::DoorPoint(0);
    case TutorialStep::NPCDoorApproch_2: return TutorialSystem::DoorPoint(2);
    case TutorialStep::NPCDoorApproch_3: return TutorialSystem::DoorPoint(4);
    case TutorialStep::EndDoorApproch: return TutorialSystem::DoorPoint(5);
    default: return std::nullopt;
  }
}

// Where the nearest item of `type` (of any type when none) comes to rest, or none.
std::optional<FPVector2> NearestItem(Frame& f, FPVector2 from, std::optional<ItemType> type) {
  std::optional<FPVector2> best;
  FP bestDistance;
  f.ForEach<Item>([&](EntityRef, Item& item) {
    if (type && item.Type != *type) return;
    const FP d = FPVector2::Distance(from, item.TargetPosition);
    if (!best || d < bestDistance) {
      best = item.TargetPosition;
      bestDistance = d;
    }
  });
  return best;
}

EntityRef LivingMonster(Frame& f, NPCType type) {
  EntityRef found = EntityRef::None();
  f.ForEach<NPC>([&](EntityRef e, NPC& npc) {
    const Character* c = f.TryGet<Character>(e);
    if (found.IsNone() && npc.Type == type && c && !c->IsDead && f.Has<simkit::Transform2D>(e)) found = e;
  });
  return found;
}

FPVector2 Heading(FPVector2 from, FPVector2 to) {
  return FPVector2::Distance(from, to) < kArrival ? FPVector2{} : (to - from).Normalized();
}

}  // namespace

TutorialRoute::TutorialRoute(uint64_t seed)
    : rng_(simkit::RNGSession::FromSeed(static_cast<int32_t>(static_cast<uint32_t>(seed ^ (seed >> 32))))) {}

void TutorialRoute::Fill(Frame& f, int32_t slot, Input& input) {
  EntityRef self = EntityRef::None();
  f.ForEach<Player>([&](EntityRef e, Player& p) {
    if (p.PlayerRef == simkit::PlayerRef::FromSlot(slot)) self = e;
  });
  const Character* c = f.TryGet<Character>(self);
  const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(self);
  if (!c || !t || c->IsDead) return;
  const FPVector2 at = t->Position;

  const auto step = static_cast<TutorialStep>(f.Global()->TutorialStep);
  if (static_cast<int32_t>(step) != step_) {
    step_ = static_cast<int32_t>(step);
    throughDoor_ = false;
    fightShare_ = rng_.Next(kFightShareMin, kFightShareMax);
  }

  // First through the door that has just opened: each room is convex, so from its middle every
  // point of the next room is a straight walk.
  if (const std::optional<int32_t> door = DoorOfStep(step); door && !throughDoor_) {
    const FPVector2 middle = TutorialSystem::DoorPoint(*door);
    if (FPVector2::Distance(at, middle) < kArrival) {
      throughDoor_ = true;
    } else {
      input.MovementVector = Heading(at, middle);
      return;
    }
  }

  if (step == TutorialStep::Attack) {
    input.FireState = FireState::RobotAttack;
    input.Fire.Update(1, true);
    return;
  }
  if (const std::optional<FPVector2> point = PointOfStep(step)) {
    input.MovementVector = Heading(at, *point);
    return;
  }
  if (const std::optional<NPCType> type = MonsterOfStep(step)) {
    const EntityRef monster = LivingMonster(f, *type);
    if (monster.IsNone()) return;
    const SkillSpec* spec = nullptr;
    const FP* cooldown = nullptr;
    PlayerEventType eventType{};
    Players::GetSkillData(static_cast<const Player&>(f.Get<Player>(self)), FireState::RobotAttack, spec, cooldown,
                          eventType);
    const FP range = spec ? spec->DistanceMax * Consts::MeterBase : FP::FromInt(1);
    const FPVector2 there = f.Get<simkit::Transform2D>(monster).Position;
    const FP d = FPVector2::Distance(at, there);
    if (d > range * fightShare_) input.MovementVector = Heading(at, there);
    if (d <= range) {
      // Quick fire as the client does it: the auto-aim target's direction, its distance as a
      // share of the attack's range.
      FP angle, distance;
      if (spec && Characters::TryGetAutoAimData(f, *c, angle, distance)) {
        const FP span = spec->DistanceMax - spec->DistanceMin;
        input.FireAngle = angle;
        input.FireMagnitude = span.RawValue >= 1 ? simkit::FPMath::Clamp01((distance - spec->DistanceMin) / span)
                                                 : simkit::FPConst::_1;
      } else {
        input.FireAngle = t->Rotation;
        input.FireMagnitude = simkit::FPConst::_1;
      }
      input.FireState = FireState::RobotAttack;
      fireDown_ = !fireDown_;
      input.Fire.Update(1, fireDown_);
    }
    return;
  }
  if (step == TutorialStep::DiamondItemPick || ItemOfStep(step)) {
    if (const std::optional<FPVector2> item = NearestItem(f, at, ItemOfStep(step)))
      input.MovementVector = Heading(at, *item);
  }
}

}  // namespace Sim
