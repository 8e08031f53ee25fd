#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Input.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_BOTDATA_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::Sim::BotState, State) \
  FIELD(4, int32_t, BotIndex) \
  FIELD(8, ::simkit::QBoolean, IsBot) \
  FIELD(12, ::simkit::QBoolean, IsFolloweeVisible) \
  FIELD(16, ::simkit::EntityRef, FollowEntity) \
  FIELD(24, ::simkit::FP, ChaseBlockTime) \
  FIELD(32, ::simkit::FP, GlobalCooltime) \
  FIELD(40, ::simkit::FP, PathfindErrorPerventStateTime) \
  FIELD(48, ::simkit::FP, PathfindErrorPreventTime) \
  FIELD(56, ::simkit::FP, PilotSkillBanTime) \
  FIELD(64, ::simkit::FP, RobotAttackBanTime) \
  FIELD(72, ::simkit::FPVector2, PathfindErrorPreventPosition) \
  FIELD(88, ::simkit::FPVector2, TargetPosition) \
  FIELD(104, ::Sim::Input, Input)

// Bot state inside a player; IsBot marks a bot. Input is the bot's own input record, written by
// the bot rules and never exchanged. BotIndex is the bot's position in the set-up bot arrays.
struct BotData {
  SIMKIT_RECORD(BotData, SIM_BOTDATA_FIELDS, 168, 103)
};
SIMKIT_CHECK_LAYOUT(BotData);

}  // namespace Sim
