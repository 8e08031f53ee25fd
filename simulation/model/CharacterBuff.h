#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/ValueTypes.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_CHARACTERBUFF_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::Sim::CharacterBuffType, Type) \
  GAP(4, 4) \
  FIELD(8, ::simkit::EntityRef, Source) \
  FIELD(16, ::simkit::EntityRef, SubEntity) \
  FIELD(24, ::simkit::FP, SubTime) \
  FIELD(32, ::simkit::FP, Value) \
  FIELD(40, ::simkit::NullableFP, Time)

// One buff of a character's buff list. Time without a value means endless; SubEntity and SubTime
// are per-kind extras (none and 0 when added).
struct CharacterBuff {
  SIMKIT_RECORD(CharacterBuff, SIM_CHARACTERBUFF_FIELDS, 56, 107)
};
SIMKIT_CHECK_LAYOUT(CharacterBuff);

}  // namespace Sim
