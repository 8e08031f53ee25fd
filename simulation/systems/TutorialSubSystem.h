#pragma once
#include <cstdint>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/Enums.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The tutorial match's monsters and doors: at the start of a match on the tutorial course it places
// the monsters of the tutorial NPC list and the six doors; then it walks the shield monster aside
// while it talks, lets the boss pace and shoot during its fight, and opens and closes the doors by
// step. Only tutorial matches have any of it.
class TutorialSubSystem final : public SystemMainThread {
 public:
  static constexpr const char* doorPrototype = "Resources/DB/Door|EntityPrototype";
  static constexpr int32_t doorCount = 6;
  static constexpr int32_t wallLayer = 11;
  static constexpr int32_t openDoorLayer = 19;
  static constexpr int32_t wallLayerMask = 1 << wallLayer;

  static constexpr simkit::FPVector2 pilotPowerNPCPosition{simkit::FP::FromRaw(1114112), simkit::FP::FromRaw(-773324)};
  static constexpr simkit::FPVector2 shieldNPCPosition{simkit::FP::FromRaw(-917504), simkit::FP::FromRaw(655360)};
  static constexpr simkit::FPVector2 bossNPCPosition{simkit::FP::FromRaw(884736), simkit::FP::FromRaw(2392064)};
  static constexpr simkit::FP pilotPowerNPCRotation = simkit::FP::FromRaw(-251460);
  static constexpr simkit::FP shieldNPCRotation = simkit::FP::FromRaw(-150876);
  static constexpr simkit::FP bossNPCRotation = simkit::FP::FromRaw(-251460);
  // Where the shield monster walks while it talks (-18, 5.2), and the ends of the boss's pacing.
  static constexpr simkit::FPVector2 shieldNPCWalkTarget{simkit::FP::FromRaw(-1179648), simkit::FP::FromRaw(340787)};
  static constexpr simkit::FPVector2 bossPatrolEnd1{simkit::FP::FromInt(10), simkit::FP::FromInt(42)};
  static constexpr simkit::FPVector2 bossPatrolEnd2{simkit::FP::FromInt(20), simkit::FP::FromInt(33)};
  // The shield monster walks while it is at least this far from its target (0.1).
  static constexpr simkit::FP walkArrival = simkit::FP::FromRaw(6554);
  // The boss turns round within this distance of a pacing end (0.1).
  static constexpr simkit::FP patrolArrival = simkit::FP::FromRaw(6552);
  // The boss attacks only a target with at least this many hit points, so its shot never kills.
  static constexpr int32_t bossTargetMinHP = 191;
  static constexpr simkit::FP bossStateTime = simkit::FP::FromRaw(85150);   // 1.3 s
  static constexpr simkit::FP bossActionTime = simkit::FP::FromRaw(32750);  // 0.5 s to the shot
  static constexpr simkit::FP projectileOffset = simkit::FP::FromRaw(85196);  // 1.3
  static constexpr simkit::FP turnRate = simkit::FP::FromInt(20);

  std::string_view Name() const override { return "TutorialSubSystem"; }
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // Where a tutorial monster of `type` starts, and its turn (the origin and 0 for other types).
  static simkit::FPVector2 SpawnPosition(NPCType type);
  static simkit::FP SpawnRotation(NPCType type);

 private:
  // False when the boss started an action: that ends the monster pass of the tick.
  bool UpdateBoss(Frame& f, simkit::EntityRef e);

  // Scratch, reused; not match state.
  std::vector<simkit::EntityRef> entities_;
};

}  // namespace Sim
