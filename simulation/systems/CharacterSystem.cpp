#include "simulation/systems/CharacterSystem.h"

#include <algorithm>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Shape2D.h"
#include "platform/simkit/TaskScheduler.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/specs/Consts.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr int32_t kWaterLayer = 4;
constexpr int32_t kBushLayer = 10;
constexpr int32_t kBuildingLayer = 15;
constexpr FP kKnockbackFade = FP::FromInt(16);       // units of sqrt(length) per second
constexpr FP kShieldWait = FP::FromRaw(196608);      // 3 s without damage
constexpr FP kShieldRepeat = FP::FromInt(1);         // 1 s between steps
constexpr int64_t kShieldStepShare = 6553;           // of 65536: about a tenth of MaxShield

// One character of the tick's pass, with the index of its query.
struct WorkEntry {
  EntityRef Entity;
  int32_t Query;
};

}  // namespace

void CharacterSystem::DecayKnockback(Character& c, FP dt) {
  if (c.KnockbackPower == FPVector2::Zero()) return;
  const FP m = c.KnockbackPower.Magnitude();
  if (m <= FP{}) {
    // Too small to measure: left alone it would push the body for the rest of the match.
    c.KnockbackPower = FPVector2::Zero();
    return;
  }
  const FP e = simkit::FPMath::Sqrt(m) - kKnockbackFade * dt;
  if (e <= FP{}) {
    c.KnockbackPower = FPVector2::Zero();
    return;
  }
  const FP factor = (e * e) / m;
  c.KnockbackPower = factor <= FP{} ? FPVector2::Zero() : c.KnockbackPower * factor;
}

void CharacterSystem::RegenerateShield(Character& c, FP dt) {
  if (c.MaxShield < 1) return;
  // At most one of the three per tick.
  if (c.ShieldRestoreWaitTime < kShieldWait) {
    c.ShieldRestoreWaitTime += dt;
  } else if (c.ShieldRestoreRepeatTime < kShieldRepeat) {
    c.ShieldRestoreRepeatTime += dt;
  } else {
    const int64_t step = (static_cast<int64_t>(c.MaxShield) * kShieldStepShare) >> 16;
    c.Shield = static_cast<int32_t>(std::min<int64_t>(c.MaxShield, static_cast<int64_t>(c.Shield) + step));
    c.ShieldRestoreRepeatTime = FP{};
  }
}

void CharacterSystem::StepCharacter(Character& c, std::span<const simkit::Hit2D> hits, const simkit::Map* map, FP dt) {
  c.BushIndex = 0;
  c.BuildingIndex = 0;
  c.InWater = simkit::QBoolean(false);
  // With several hits on a layer the last one read wins.
  for (const simkit::Hit2D& hit : hits) {
    if (!hit.IsStatic() || !map || static_cast<size_t>(hit.StaticColliderIndex) >= map->StaticColliders.size()) continue;
    const simkit::StaticCollider2D& collider = map->StaticColliders[static_cast<size_t>(hit.StaticColliderIndex)];
    switch (collider.Layer) {
      case kWaterLayer:
        c.InWater = simkit::QBoolean(true);
        break;
      case kBuildingLayer:
        if (auto tag = collider.TagAsInt16()) c.BuildingIndex = *tag;
        break;
      case kBushLayer:
        if (auto tag = collider.TagAsInt16()) c.BushIndex = *tag;
        break;
      default:
        break;
    }
  }
  if (c.ForceVisibleTime > FP{}) c.ForceVisibleTime -= dt;
  DecayKnockback(c, dt);
  RegenerateShield(c, dt);
}

void CharacterSystem::Update(Frame& f) {
  simkit::TaskScheduler& tasks = f.Context()->Tasks();
  simkit::PhysicsQueryBatch2D queries(f);
  const simkit::Shape2D dot = simkit::Shape2D::MakeCircle(Consts::DotShape.Radius);

  // Scheduling, on this thread: one point query per character, in ascending entity order.
  int32_t count = 0;
  f.ForEach<Character>([&](EntityRef entity, Character&) {
    if (f.IsCulled(entity) || !(f.Has<Player>(entity) || f.Has<NPC>(entity)) || !f.Has<simkit::Transform2D>(entity)) return;
    ++count;
  });
  const std::span<WorkEntry> entries = tasks.Scratch().Allocate<WorkEntry>(static_cast<size_t>(count));
  size_t next = 0;
  f.ForEach<Character>([&](EntityRef entity, Character&) {
    if (f.IsCulled(entity) || !(f.Has<Player>(entity) || f.Has<NPC>(entity))) return;
    const auto* transform = f.TryGet<simkit::Transform2D>(entity);
    if (!transform) return;
    const int32_t query = queries.AddOverlap(transform->Position + Consts::DotShape.Center, FP{}, dot, QueryLayerMask,
                                             QueryOptions);
    entries[next++] = WorkEntry{entity, query};
  });
  queries.Run();

  // Work, on any thread: each entry writes only its own character.
  const simkit::Map* map = simkit::FrameMap(f);
  const FP dt = f.Global()->DeltaTime;
  tasks.RunArrayTask(count, simkit::TaskScheduler::MaxSlices, [&](int32_t start, int32_t length) {
    for (int32_t i = start; i < start + length; ++i) {
      const WorkEntry& entry = entries[static_cast<size_t>(i)];
      Character* c = f.TryGet<Character>(entry.Entity);
      if (!c || !f.Has<simkit::Transform2D>(entry.Entity)) continue;
      StepCharacter(*c, queries.Results(entry.Query), map, dt);
    }
  });
}

}  // namespace Sim
