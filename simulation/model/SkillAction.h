#pragma once
#include "platform/simkit/FP.h"
#include "platform/simkit/ValueTypes.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_SKILLACTION_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::Sim::SkillEventType, EventType) \
  GAP(4, 4) \
  FIELD(8, ::simkit::FP, CastAngle) \
  FIELD(16, ::simkit::FP, RawValue) \
  FIELD(24, ::simkit::FP, Value) \
  FIELD(32, ::simkit::NullableFP, BuffDuration)

// One effect of a skill. EventType None ends the used part of an array of actions. RawValue is the
// level-1 amount (used against NPCs and train cars), Value the amount at the user's level with
// attacks already amplified; BuffDuration without a value means an endless buff.
struct SkillAction {
  SIMKIT_RECORD(SkillAction, SIM_SKILLACTION_FIELDS, 48, 127)
};
SIMKIT_CHECK_LAYOUT(SkillAction);

}  // namespace Sim
