#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/ValueTypes.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_DOOR_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, DoorIndex) \
  FIELD(4, ::simkit::QBoolean, IsOpen) \
  FIELD(8, ::simkit::EntityRef, EntityRef)

// A door of the tutorial map (numbers 0 to 5).
struct Door {
  SIMKIT_RECORD(Door, SIM_DOOR_FIELDS, 16, 149)
};
SIMKIT_CHECK_LAYOUT(Door);

}  // namespace Sim
