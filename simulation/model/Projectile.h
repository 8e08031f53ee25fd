#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/model/SkillAction.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_PROJECTILE_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::simkit::QBoolean, IsHoming) \
  GAP(4, 4) \
  FIELD(8, ::Sim::AssetRefProjectileSpec, ProjectileSpec) \
  ARRAY(16, ::simkit::EntityRef, Entities, 5) \
  FIELD(56, ::simkit::EntityRef, Source) \
  FIELD(64, ::simkit::FP, Time) \
  FIELD(72, ::simkit::FPVector2, Velocity) \
  ARRAY(88, ::Sim::SkillAction, Actions, 3)

// A straight shot. Entities holds the characters a penetrating shot has already hit; Time is the
// life left in seconds; Velocity is per second.
struct Projectile {
  SIMKIT_RECORD(Projectile, SIM_PROJECTILE_FIELDS, 232, 167)
};
SIMKIT_CHECK_LAYOUT(Projectile);

}  // namespace Sim
