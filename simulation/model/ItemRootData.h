#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_ITEMROOTDATA_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, Index) \
  GAP(2, 6) \
  FIELD(8, ::simkit::EntityRef, EntityRef) \
  FIELD(16, ::simkit::FP, Time)

// One of a player's two pick-up slots: the item being picked up and the seconds stood on it.
struct ItemRootData {
  SIMKIT_RECORD(ItemRootData, SIM_ITEMROOTDATA_FIELDS, 24, 113)
};
SIMKIT_CHECK_LAYOUT(ItemRootData);

}  // namespace Sim
