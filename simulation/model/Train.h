#pragma once
#include "platform/simkit/FP.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_TRAIN_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, TrainIndex) \
  GAP(2, 2) \
  FIELD(4, int32_t, CurrentIndex) \
  FIELD(8, ::Sim::TrainType, TrainType) \
  GAP(12, 4) \
  FIELD(16, ::simkit::FP, CurrentDelta)

// One train car (numbers 0 to 3); a car with cargo also carries a Character of type Object.
struct Train {
  SIMKIT_RECORD(Train, SIM_TRAIN_FIELDS, 24, 179)
};
SIMKIT_CHECK_LAYOUT(Train);

}  // namespace Sim
