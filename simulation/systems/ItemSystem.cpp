#include "simulation/systems/ItemSystem.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/SimulationError.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/ItemRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr int32_t kWallMask = 1 << simkit::PhysicsLayers::HighObstacle;
// Solid colliders only: a wall is never a trigger.
constexpr int32_t kWallOptions =
    simkit::QueryOptions::HitStatics | simkit::QueryOptions::HitKinematics | simkit::QueryOptions::HitDynamics;
constexpr FPVector2 kStarterRobotPowerOffset{FP::FromInt(-3), FP::FromInt(-3)};
constexpr FPVector2 kStarterPilotPowerOffset{FP::FromInt(3), FP::FromInt(3)};

bool HasContent(const Frame& f) { return f.Context() && f.Context()->Assets; }

// The spawn points of the frame's map, or null (no content, no map or no spawn asset).
const SpawnPositionSpec* SpawnSpec(const Frame& f) {
  if (!HasContent(f)) return nullptr;
  const simkit::Map* map = simkit::FrameMap(f);
  if (!map) return nullptr;
  return simkit::FindAsset<SpawnPositionSpec>(f, SpecPaths::SpawnPosition(map->Path));
}

const FPVector2* PositionOf(Frame& f, EntityRef e) {
  const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e);
  return t ? &t->Position : nullptr;
}

// The power and shield drops of a character, in the order robot power, pilot power, shield.
void DropLevels(Frame& f, FPVector2 at, int16_t robotPower, int16_t pilotPower, int16_t shield) {
  if (robotPower >= 1) ItemSystem::CreateItem(f, at, ItemType::RobotPower, robotPower, true);
  if (pilotPower >= 1) ItemSystem::CreateItem(f, at, ItemType::PilotPower, pilotPower, true);
  if (shield >= 1) ItemSystem::CreateItem(f, at, ItemType::Shield, shield, true);
}

}  // namespace

// ---- creation

FPVector2 ItemSystem::DropDirection(ItemType type) {
  switch (type) {
    case ItemType::PilotPower: return Utilities::GetUp(FP::FromRaw(51435));
    case ItemType::Shield: return Utilities::GetUp(FP::FromRaw(154305));
    case ItemType::HealKit: return Utilities::GetUp(FP::FromRaw(257175));
    case ItemType::RobotPower: return Utilities::GetUp(FP::FromRaw(360045));
    case ItemType::PowerCrown: break;
  }
  return {};
}

FPVector2 ItemSystem::CutAtWall(Frame& f, FPVector2 from, FPVector2 to, FP radius) {
  if (from == to) return to;
  const simkit::Physics2D physics(f);
  const std::optional<simkit::Hit2D> hit = physics.LineCast(from, to, kWallMask, kWallOptions);
  if (!hit) return to;
  const FPVector2 line = to - from;
  const FP reach = std::max(FP{}, FPVector2::Distance(from, hit->Point) - radius);
  return from + line.Normalized() * reach;
}

Item ItemSystem::CreateItem(Frame& f, FPVector2 position, ItemType type, int16_t level, bool applyOffset) {
  const EntityRef e = simkit::CreateEntity(f, prototype);
  f.SetCullable(e, true);
  _globals_& g = *f.Global();
  if (g.ItemIndex == INT16_MAX) throw simkit::SimulationError("item numbers exhausted");
  ++g.ItemIndex;

  Item item{};
  item.EntityRef = e;
  item.Index = g.ItemIndex;
  item.Type = type;
  item.Level = level;
  item.RootingDuration = type == ItemType::PowerCrown ? rootingDurationPowerCrown
                         : level == 4                 ? rootingDurationLevel4
                                                      : rootingDuration;
  item.TargetPosition = position;
  if (applyOffset) {
    FP radius;
    if (const auto* collider = f.TryGet<simkit::PhysicsCollider2D>(e);
        collider && collider->Shape.Type == simkit::Shape2DType::Circle)
      radius = collider->Shape.Radius;
    item.TargetPosition = CutAtWall(f, position, position + DropDirection(type) * dropSpread, radius);
  }
  f.Add<Item>(e, item);
  if (auto* t = f.TryGet<simkit::Transform2D>(e)) {
    t->Position = position;
  } else {
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{position, FP{}});
  }
  return item;
}

void ItemSystem::CreateItems(Frame& f, std::span<const FPVector2> positions, ItemType type, int16_t level,
                             int32_t count, bool applyOffset) {
  if (count <= 0) return;
  if (positions.size() < static_cast<size_t>(count))
    throw simkit::SimulationError("too few item positions: " + std::to_string(positions.size()) + " for " +
                                  std::to_string(count) + " items");
  const std::vector<int32_t> order =
      Utilities::GetRandomIndexes(f.Global()->RngSession, static_cast<int32_t>(positions.size()));
  for (int32_t i = 0; i < count; ++i)
    CreateItem(f, positions[static_cast<size_t>(order[static_cast<size_t>(i)])], type, level, applyOffset);
}

void ItemSystem::OnInit(Frame& f) {
  const SpawnPositionSpec* spawn = SpawnSpec(f);
  if (!spawn) return;
  switch (f.RuntimeConfig().GameMode) {
    case GameMode::Solo:
      // The order of the calls fixes the random draws.
      CreateItems(f, spawn->RobotPowerLevel1Positions, ItemType::RobotPower, 1, 20, false);
      CreateItems(f, spawn->RobotPowerLevel2Positions, ItemType::RobotPower, 2, 4, false);
      CreateItems(f, spawn->RobotPowerLevel3Positions, ItemType::RobotPower, 3, 1, false);
      CreateItems(f, spawn->PilotPowerLevel1Positions, ItemType::PilotPower, 1, 20, false);
      CreateItems(f, spawn->PilotPowerLevel2Positions, ItemType::PilotPower, 2, 4, false);
      CreateItems(f, spawn->PilotPowerLevel3Positions, ItemType::PilotPower, 3, 1, false);
      CreateItems(f, spawn->ShieldLevel1Positions, ItemType::Shield, 1, 10, false);
      CreateItems(f, spawn->ShieldLevel2Positions, ItemType::Shield, 2, 2, false);
      CreateItems(f, spawn->ShieldLevel3Positions, ItemType::Shield, 3, 1, false);
      break;
    case GameMode::Tutorial:
      CreateItems(f, spawn->RobotPowerLevel1Positions, ItemType::RobotPower, 1, 1, false);
      break;
  }
}

// ---- signals

void ItemSystem::OnCharacterDestroy(Frame& f, EntityRef entity) {
  if (!HasContent(f)) return;
  const Character* c = f.TryGet<Character>(entity);
  const FPVector2* position = PositionOf(f, entity);
  if (!c || !position) return;
  const FPVector2 at = *position;
  const int16_t robotPower = c->RobotPowerLevel, pilotPower = c->PilotPowerLevel, shield = c->ShieldLevel;

  const bool isPlayer = f.Has<Player>(entity);
  const NPC* npc = isPlayer ? nullptr : f.TryGet<NPC>(entity);
  if (isPlayer || (npc && npc->Type != NPCType::BossNPC)) {
    DropLevels(f, at, robotPower, pilotPower, shield);
  } else if (npc) {
    // A boss drops one of its three kinds, whatever its level.
    switch (f.Global()->RngSession.Next(0, 3)) {
      case 0:
        CreateItem(f, at, ItemType::RobotPower, robotPower, true);
        f.Events().AlertEvent(EntityRef::None(), AlertType::DropRobotPower);
        break;
      case 1:
        CreateItem(f, at, ItemType::PilotPower, pilotPower, true);
        f.Events().AlertEvent(EntityRef::None(), AlertType::DropPilotPower);
        break;
      default:
        CreateItem(f, at, ItemType::Shield, shield, true);
        f.Events().AlertEvent(EntityRef::None(), AlertType::DropShield);
        break;
    }
  }
  if (f.RuntimeConfig().GameMode == GameMode::Solo) CreateItem(f, at, ItemType::HealKit, 0, true);
}

void ItemSystem::OnContainerDestroy(Frame& f, EntityRef character, simkit::Transform2D containerTransform) {
  if (!HasContent(f)) return;
  const FPVector2 at = containerTransform.Position;
  const Item crown = CreateItem(f, at, ItemType::PowerCrown, 0, false);
  // Thrown to the side of the container away from the attacker (no attacker position: the left).
  const FPVector2* attacker = character.IsNone() ? nullptr : PositionOf(f, character);
  const FPVector2 fromAttacker = attacker ? at - *attacker : FPVector2{};
  const FP side = simkit::FPMath::DeltaAngle(containerTransform.Rotation, Utilities::GetAngle(fromAttacker));
  const FPVector2 direction =
      side <= FP{} ? Utilities::GetLeft(containerTransform.Rotation) : Utilities::GetRight(containerTransform.Rotation);
  FP radius;
  if (const auto* collider = f.TryGet<simkit::PhysicsCollider2D>(crown.EntityRef);
      collider && collider->Shape.Type == simkit::Shape2DType::Circle)
    radius = collider->Shape.Radius;
  f.Get<Item>(crown.EntityRef).TargetPosition = CutAtWall(f, at, at + direction * powerCrownThrow, radius);
}

void ItemSystem::OnCreateItem(Frame& f, EntityRef entity) {
  if (!HasContent(f)) return;
  const FPVector2* position = PositionOf(f, entity);
  if (!position) return;
  const FPVector2 at = *position;
  CreateItem(f, Utilities::GetSafetyPosition(f, at + kStarterRobotPowerOffset), ItemType::RobotPower, 1, false);
  CreateItem(f, Utilities::GetSafetyPosition(f, at + kStarterPilotPowerOffset), ItemType::PilotPower, 1, false);
}

// ---- per tick

void ItemSystem::Update(Frame& f) {
  if (f.Global()->GameState != GameState::Playing) return;
  const FP dt = f.Global()->DeltaTime;

  f.ForEach<Item>([&](EntityRef e, Item& item) {
    if (f.IsCulled(e)) return;
    simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e);
    if (!t || FPVector2::DistanceBelow(t->Position, item.TargetPosition, glideStop)) return;
    const FP speed = item.Type == ItemType::PowerCrown ? glideSpeedPowerCrown : glideSpeed;
    t->Position = FPVector2::MoveTowards(t->Position, item.TargetPosition, speed * dt);
  });

  entities_.clear();
  f.ForEach<Player>([&](EntityRef e, Player&) { entities_.push_back(e); });
  if (entities_.empty()) return;
  pickUps_.Capture(f, pickUpLayerMask, pickUpQueryOptions);
  capturedCreated_ = f.Meta().CreatedTotal;
  capturedDestroyed_ = f.Meta().DestroyedTotal;
  for (const EntityRef e : entities_) UpdatePickUp(f, e);
}

void ItemSystem::UpdatePickUp(Frame& f, EntityRef entity) {
  if (!f.Exists(entity) || f.IsCulled(entity) || !f.Has<Player>(entity)) return;
  const Character* c = f.TryGet<Character>(entity);
  const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(entity);
  if (!c || !t || c->IsDead || Characters::IsBuffExists(f, *c, CharacterBuffType::Disappear)) return;
  const FP dt = f.Global()->DeltaTime;

  // The entity hits of OverlapCircle(position, pickUpRadius, pickUpLayerMask, pickUpQueryOptions).
  if (f.Meta().CreatedTotal != capturedCreated_ || f.Meta().DestroyedTotal != capturedDestroyed_) {
    pickUps_.Capture(f, pickUpLayerMask, pickUpQueryOptions);
    capturedCreated_ = f.Meta().CreatedTotal;
    capturedDestroyed_ = f.Meta().DestroyedTotal;
  }
  hits_.clear();
  pickUps_.OverlapInto(f, t->Position, FP{}, simkit::Shape2D::MakeCircle(pickUpRadius), pickUpHits_);
  for (const simkit::Hit2D& hit : pickUpHits_) hits_.push_back(hit.Entity);

  std::array<bool, 2> touched{};
  for (const EntityRef itemEntity : hits_) {
    // An item taken earlier in this pass is gone.
    const Item* found = f.Exists(itemEntity) ? f.TryGet<Item>(itemEntity) : nullptr;
    if (!found || !Characters::CanGetItem(f, entity, found->Type, found->Level)) continue;
    const Item item = *found;

    auto slots = f.Get<Player>(entity).ItemRootDatas();
    const bool held = slots[0].Index == item.Index || slots[1].Index == item.Index;
    for (int32_t s = 0; s < 2; ++s) {
      ItemRootData& slot = slots[s];
      if (slot.Index == item.Index) {
        slot.Time += dt;
        if (slot.Time >= item.RootingDuration) {
          slot = ItemRootData{};
          Take(f, entity, item);
          f.Destroy(itemEntity);
        } else {
          touched[static_cast<size_t>(s)] = true;
        }
        break;
      }
      if (slot.Index <= 0 && !held) {
        slot.EntityRef = item.EntityRef;
        slot.Index = item.Index;
        slot.Time += dt;
        touched[static_cast<size_t>(s)] = true;
        break;
      }
    }
  }

  // Standing time is lost when the player steps off.
  auto slots = f.Get<Player>(entity).ItemRootDatas();
  for (int32_t s = 0; s < 2; ++s)
    if (!touched[static_cast<size_t>(s)]) slots[s] = ItemRootData{};
}

void ItemSystem::Take(Frame& f, EntityRef entity, const Item& item) {
  const Character& c = f.Get<Character>(entity);
  int16_t current = 0;
  switch (item.Type) {
    case ItemType::RobotPower: current = c.RobotPowerLevel; break;
    case ItemType::PilotPower: current = c.PilotPowerLevel; break;
    case ItemType::Shield: current = c.ShieldLevel; break;
    case ItemType::HealKit:
    case ItemType::PowerCrown: break;
  }
  // The old level is left for others.
  if (current >= 1) CreateItem(f, f.Get<simkit::Transform2D>(entity).Position, item.Type, current, true);
  Characters::OnGetItem(f, entity, item.Type, item.Level);
}

}  // namespace Sim
