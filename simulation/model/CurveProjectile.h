/*
 * Describes a lobbed shot as a record with fixed byte offsets, carrying its flight state together
 * with the actions it applies on landing.
 */
#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/model/SkillAction.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

// Offsets are explicit, so a new or resized field shifts those after it and the total: Actions
// starts at 72 and three 48-byte entries end at 216.
#define SIM_CURVEPROJECTILE_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::Sim::ExtraType, ExtraType) \
  GAP(4, 4) \
  FIELD(8, ::Sim::AssetRefProjectileSpec, ProjectileSpec) \
  FIELD(16, ::simkit::EntityRef, Source) \
  FIELD(24, ::simkit::FP, Distance) \
  FIELD(32, ::simkit::FP, LifeTime) \
  FIELD(40, ::simkit::FP, Radius) \
  FIELD(48, ::simkit::FP, Time) \
  FIELD(56, ::simkit::FPVector2, Velocity) \
  ARRAY(72, ::Sim::SkillAction, Actions, 3)

// A lobbed shot that acts where it lands (when Time reaches 0). Times are seconds.
struct CurveProjectile {
  SIMKIT_RECORD(CurveProjectile, SIM_CURVEPROJECTILE_FIELDS, 216, 139)
};
SIMKIT_CHECK_LAYOUT(CurveProjectile);

}  // namespace Sim
