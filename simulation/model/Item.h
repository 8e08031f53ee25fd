#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_ITEM_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, Index) \
  FIELD(2, int16_t, Level) \
  FIELD(4, ::Sim::ItemType, Type) \
  FIELD(8, ::simkit::EntityRef, EntityRef) \
  FIELD(16, ::simkit::FP, RootingDuration) \
  FIELD(24, ::simkit::FPVector2, TargetPosition)

// A pick-up. RootingDuration is the standing time (seconds) needed to pick it up.
struct Item {
  SIMKIT_RECORD(Item, SIM_ITEM_FIELDS, 40, 151)
};
SIMKIT_CHECK_LAYOUT(Item);

}  // namespace Sim
