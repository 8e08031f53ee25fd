#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/HeapList.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/CharacterBuff.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_CHARACTER_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, BuildingIndex) \
  FIELD(2, int16_t, BushIndex) \
  FIELD(4, int16_t, PilotPowerLevel) \
  FIELD(6, int16_t, RobotPowerLevel) \
  FIELD(8, int16_t, ShieldLevel) \
  GAP(10, 2) \
  FIELD(12, ::Sim::CharacterType, Type) \
  FIELD(16, int32_t, DangerZoneTickCount) \
  FIELD(20, int32_t, HP) \
  FIELD(24, int32_t, MaxHP) \
  FIELD(28, int32_t, MaxShield) \
  FIELD(32, int32_t, Shield) \
  GAP(36, 4) \
  FIELD(40, ::simkit::Ptr, BuffsPtr) \
  FIELD(44, ::simkit::QBoolean, InWater) \
  FIELD(48, ::simkit::QBoolean, IsDead) \
  GAP(52, 4) \
  FIELD(56, ::simkit::EntityRef, EntityRef) \
  FIELD(64, ::simkit::FP, ForceVisibleTime) \
  FIELD(72, ::simkit::FP, ShieldRestoreRepeatTime) \
  FIELD(80, ::simkit::FP, ShieldRestoreWaitTime) \
  FIELD(88, ::simkit::FPVector2, KnockbackPower)

// Every fighting body: human and bot players, NPCs and train cargo containers. A dead character
// keeps its entity and this component with IsDead set. Times are seconds; BuildingIndex and
// BushIndex are the tags of the building or bush stood in (0 outside).
struct Character {
  SIMKIT_RECORD(Character, SIM_CHARACTER_FIELDS, 104, 137)

  // The buff list behind BuffsPtr (null for a container and after death).
  ::simkit::ListPtr<::Sim::CharacterBuff> Buffs() const { return {BuffsPtr}; }
  void Buffs(::simkit::ListPtr<::Sim::CharacterBuff> list) { BuffsPtr = list.Value; }
};
SIMKIT_CHECK_LAYOUT(Character);

}  // namespace Sim
