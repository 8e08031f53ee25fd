#include "simulation/systems/TrainSystem.h"

#include <string>
#include <vector>

#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/SimulationError.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Character.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr FP kHalfSpacing = FP::FromRaw(TrainSystem::trainSpacing.RawValue / 2);
constexpr int16_t kStartSkipCount = 10;

FP LengthAt(TrainSystem::Railway railway, int32_t index) {
  const FP length = railway[static_cast<size_t>(index)].Length;
  if (length <= FP{}) throw simkit::SimulationError("railway segment " + std::to_string(index) + " has no length");
  return length;
}

int32_t Next(TrainSystem::Railway railway, int32_t index) {
  return index + 1 >= static_cast<int32_t>(railway.size()) ? 0 : index + 1;
}

int32_t Previous(TrainSystem::Railway railway, int32_t index) {
  return index <= 0 ? static_cast<int32_t>(railway.size()) - 1 : index - 1;
}

void SetLayer(Frame& f, EntityRef e, int32_t layer) {
  if (auto* collider = f.TryGet<simkit::PhysicsCollider2D>(e)) collider->Layer = layer;
}

}  // namespace

// ---- rail arithmetic

TrainSystem::Railway TrainSystem::RailwayOf(const Frame& f) {
  if (!f.Context() || !f.Context()->Assets) return {};
  const simkit::Map* map = simkit::FrameMap(f);
  if (!map) return {};
  const auto* spec = simkit::FindAsset<RailwayPositionSpec>(f, SpecPaths::RailwayPosition(map->Path));
  if (!spec) return {};
  return spec->PositionDatas;
}

void TrainSystem::GetOffsetedRailwayDelta(Railway railway, int32_t index, FP delta, FP offset, int32_t& resultIndex,
                                          FP& resultDelta) {
  if (railway.empty()) throw simkit::SimulationError("an empty railway");
  // The walk below goes one segment at a time. A long offset (a car's fraction far past 1 after a
  // very long tick) would make it walk lap after lap: once a whole lap from a segment's start has
  // been walked, its length is known, and the laps that cannot end the walk are taken in one
  // step. Every lap subtracts the same segment lengths, so the result is the walk's to the bit.
  const int32_t segments = static_cast<int32_t>(railway.size());
  int32_t walked = -1;  // segments walked since lapIndex, from its start; -1 before the first
  int32_t lapIndex = 0;
  FP lapOffset;
  const auto skipLaps = [&](FP& remaining) {
    if (walked < 0) {
      walked = 0;
      lapIndex = index;
      lapOffset = remaining;
      return;
    }
    if (++walked < segments || index != lapIndex) return;
    const FP lap = lapOffset - remaining;  // > 0: every segment has a length
    if (lap > FP{} && remaining > lap) remaining -= lap * ((remaining.RawValue - 1) / lap.RawValue);
    walked = segments + 1;  // skipped once: what is left is shorter than a lap
  };
  if (offset > FP{}) {
    for (;;) {
      const FP length = LengthAt(railway, index);
      const FP rest = length * (simkit::FPConst::_1 - delta);
      if (rest >= offset) {
        delta += offset / length;
        break;
      }
      index = Next(railway, index);
      delta = FP{};
      offset -= rest;
      if (walked <= segments) skipLaps(offset);
    }
  } else if (offset < FP{}) {
    FP remaining = -offset;
    for (;;) {
      const FP covered = delta * LengthAt(railway, index);
      if (covered >= remaining) break;
      offset += covered;
      remaining = -offset;
      index = Previous(railway, index);
      delta = simkit::FPConst::_1;
      if (walked <= segments) {
        skipLaps(remaining);
        offset = -remaining;
      }
    }
    delta -= (-offset) / LengthAt(railway, index);
  }
  resultIndex = index;
  resultDelta = delta;
}

FPVector2 TrainSystem::GetOffsetedRailwayPosition(Railway railway, int32_t index, FP delta, FP offset) {
  int32_t i = 0;
  FP d;
  GetOffsetedRailwayDelta(railway, index, delta, offset, i, d);
  return FPVector2::LerpUnclamped(railway[static_cast<size_t>(i)].Position,
                                  railway[static_cast<size_t>(Next(railway, i))].Position, d);
}

void TrainSystem::UpdateTrainPosition(Railway railway, const Train& train, simkit::Transform2D& transform) {
  const FPVector2 a = GetOffsetedRailwayPosition(railway, train.CurrentIndex, train.CurrentDelta, kHalfSpacing);
  const FPVector2 b = GetOffsetedRailwayPosition(railway, train.CurrentIndex, train.CurrentDelta, -kHalfSpacing);
  // Each component halved toward zero.
  transform.Position = {FP::FromRaw((a.X + b.X).RawValue / 2), FP::FromRaw((a.Y + b.Y).RawValue / 2)};
  transform.Rotation = Utilities::GetAngle(a - b);
}

// ---- the train

void TrainSystem::OnInit(Frame& f) {
  if (f.RuntimeConfig().GameMode != GameMode::Solo) return;
  f.Global()->CreateContainerSkipCount = kStartSkipCount;
  const Railway railway = RailwayOf(f);
  // A railway needs two points to make a loop (the content check refuses fewer).
  if (railway.size() < 2) return;
  for (int32_t i = 0; i < carCount; ++i) {
    const EntityRef e = simkit::CreateEntity(f, prototype);
    Train train{};
    train.TrainIndex = static_cast<int16_t>(i);
    train.TrainType = i == 0 ? TrainType::Head : TrainType::Normal;
    GetOffsetedRailwayDelta(railway, 0, FP{}, -trainSpacing * FP::FromInt(i), train.CurrentIndex, train.CurrentDelta);
    f.Add<Train>(e, train);
    SetLayer(f, e, i == 0 ? simkit::PhysicsLayers::HighObstacle : simkit::PhysicsLayers::Car);
    if (!f.Has<simkit::Transform2D>(e)) f.Add<simkit::Transform2D>(e);
    UpdateTrainPosition(railway, train, f.Get<simkit::Transform2D>(e));
  }
}

void TrainSystem::Update(Frame& f) {
  const Railway railway = RailwayOf(f);
  if (railway.size() < 2) return;
  const FP step = moveSpeed * f.Global()->DeltaTime;

  std::vector<EntityRef> cars;
  cars.reserve(carCount);
  f.ForEach<Train>([&](EntityRef e, Train&) { cars.push_back(e); });
  for (const EntityRef e : cars) {
    if (!f.Exists(e) || !f.Has<Train>(e)) continue;
    {
      const Train& train = f.Get<Train>(e);
      if (simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e)) UpdateTrainPosition(railway, train, *t);
    }
    Train& train = f.Get<Train>(e);
    const FP leftLength = LengthAt(railway, train.CurrentIndex);
    train.CurrentDelta += step / leftLength;
    if (train.CurrentDelta < simkit::FPConst::_1) continue;
    if (train.TrainType == TrainType::Head && train.CurrentIndex % containerCheckEvery == 0 &&
        f.Global()->TrainContainerNumber == 0) {
      CreateContainer(f);
    }
    // At most one segment per tick: the excess distance carries over once.
    Train& moved = f.Get<Train>(e);
    moved.CurrentIndex = Next(railway, moved.CurrentIndex);
    moved.CurrentDelta = leftLength * (moved.CurrentDelta - simkit::FPConst::_1) / LengthAt(railway, moved.CurrentIndex);
  }
}

void TrainSystem::CreateContainer(Frame& f) {
  _globals_& g = *f.Global();
  const int32_t a = g.RngSession.Next(0, 100);
  if (a >= 10 * static_cast<int32_t>(g.CreateContainerSkipCount) - 10) {
    if (g.CreateContainerSkipCount < INT16_MAX) ++g.CreateContainerSkipCount;
    return;
  }
  const int32_t number = g.RngSession.Next(1, carCount);
  g.TrainContainerNumber = static_cast<int16_t>(number);

  EntityRef car;
  f.ForEach<Train>([&](EntityRef e, Train& train) {
    if (car.IsNone() && train.TrainIndex == number) car = e;
  });
  if (car.IsNone()) return;
  Character container{};
  container.Type = CharacterType::Object;
  container.HP = container.MaxHP = containerHP;
  container.EntityRef = car;
  f.Add<Character>(car, container);
  SetLayer(f, car, simkit::PhysicsLayers::Blocker);
  f.Events().CharacterEvent(car, CharacterEventType::CreateContainer);
}

void TrainSystem::OnCollisionEnter2D(simkit::Frame& kitFrame, const simkit::CollisionInfo2D& info) {
  Frame& f = static_cast<Frame&>(kitFrame);
  const EntityRef car = info.Entity;
  const EntityRef other = info.Other;
  if (other.IsNone() || !f.Has<Train>(car) || f.Has<Train>(other)) return;
  const Character* c = f.TryGet<Character>(other);
  if (!c || !Characters::IsCollidable(f, *c) || Characters::IsBuffExists(f, *c, CharacterBuffType::IgnoreTrain)) return;
  const simkit::Transform2D* carTransform = f.TryGet<simkit::Transform2D>(car);
  const simkit::Transform2D* otherTransform = f.TryGet<simkit::Transform2D>(other);
  if (!carTransform || !otherTransform) return;
  const FPVector2 carPosition = carTransform->Position;
  const FPVector2 position = otherTransform->Position;

  f.Events().EffectEvent(EntityRef::None(), EffectType::GuardianAttackHit, position, FP{}, FP{});
  Characters::AddBuff(f, other, CharacterBuffType::IgnoreTrain, car, simkit::NullableFP::Of(ignoreTrainTime), FP{});
  f.Get<Character>(other).KnockbackPower = (position - carPosition).Normalized() * knockbackPower;
  Characters::OnDamaged(f, other, car, damage);
}

}  // namespace Sim
