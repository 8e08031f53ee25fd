#include "simulation/systems/DangerZoneSystem.h"

#include <limits>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr FP kStartRadiusPerWorldUnit = FP::FromRaw(58982);  // 0.9
constexpr FP kCentreDivisor = FP::FromRaw(235929);           // 3.6
constexpr FP kFullTurn = FP::FromRaw(411774);                // 2 pi
constexpr FP kSlowShrinkRadius = FP::FromRaw(1179648);       // 18
constexpr FP kFastShrink = FP::FromRaw(78643);               // 1.2 per second above 18
constexpr FP kSlowShrink = FP::FromRaw(13107);               // 0.2 per second at 18 or below

}  // namespace

void DangerZoneSystem::OnInit(Frame& f) {
  if (f.RuntimeConfig().GameMode != GameMode::Solo) return;
  _globals_& g = *f.Global();
  const FP r1 = g.RngSession.NextFP();
  // A match without a map asset has a zone of size 0 at the origin.
  const simkit::Map* map = simkit::FrameMap(f);
  const FP worldSizeX = FP::FromInt(map ? map->WorldSizeX : 0);
  const FP r2 = g.RngSession.NextFP();
  const FP r3 = g.RngSession.NextFP();
  const FP angle = r1 * kFullTurn;
  // r2 x r3 is small more often than large: the centre lies toward the largest distance more often.
  const FP distance = (simkit::FPConst::_1 - r2 * r3) * (worldSizeX / kCentreDivisor);
  g.DangerZoneCenter = FPVector2{simkit::FPMath::Cos(angle), simkit::FPMath::Sin(angle)} * distance;
  g.DangerZoneRadius = worldSizeX * kStartRadiusPerWorldUnit;
  g.DangerZoneDamageTick = damageTick;
}

void DangerZoneSystem::Update(Frame& f) {
  _globals_& g = *f.Global();
  const FP dt = g.DeltaTime;
  // It never stops shrinking: in the end no place is inside.
  g.DangerZoneRadius -= (g.DangerZoneRadius > kSlowShrinkRadius ? kFastShrink : kSlowShrink) * dt;
  g.DangerZoneDamageTick -= dt;
  if (g.DangerZoneDamageTick >= FP{}) return;

  characters_.clear();
  f.ForEach<Character>([&](EntityRef entity, Character&) { characters_.push_back(entity); });
  for (const EntityRef entity : characters_) {
    if (f.IsCulled(entity) || !(f.Has<Player>(entity) || f.Has<NPC>(entity))) continue;
    Character* c = f.TryGet<Character>(entity);
    const simkit::Transform2D* transform = f.TryGet<simkit::Transform2D>(entity);
    if (!c || !transform || c->IsDead || Characters::IsBuffExists(f, *c, CharacterBuffType::Disappear)) continue;
    if (FPVector2::DistanceAtMost(transform->Position, g.DangerZoneCenter, g.DangerZoneRadius)) {
      c->DangerZoneTickCount = 0;
      continue;
    }
    if (c->DangerZoneTickCount < std::numeric_limits<int32_t>::max()) ++c->DangerZoneTickCount;
    Characters::OnDamaged(f, entity, EntityRef::None(), Utilities::GetDangerZoneDamage(c->DangerZoneTickCount));
    f.Events().CharacterEvent(entity, CharacterEventType::DangerZoneHurt);
  }
  g.DangerZoneDamageTick += damageTick;
}

}  // namespace Sim
