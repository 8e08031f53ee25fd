#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "simulation/model/SkillAction.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_SUBOBJECT_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, HP) \
  FIELD(4, int32_t, MaxHP) \
  FIELD(8, ::Sim::SubObjectType, Type) \
  GAP(12, 4) \
  FIELD(16, ::simkit::EntityRef, EntityRef) \
  FIELD(24, ::simkit::FP, LifeTime) \
  ARRAY(32, ::Sim::SkillAction, Actions, 3)

// A bomber mine or revive bomb. EntityRef is the owning character, not the sub-object itself;
// LifeTime is the seconds until it explodes.
struct SubObject {
  SIMKIT_RECORD(SubObject, SIM_SUBOBJECT_FIELDS, 176, 173)
};
SIMKIT_CHECK_LAYOUT(SubObject);

}  // namespace Sim
