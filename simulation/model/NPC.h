/*
 * Defines the fixed 144-byte component that holds a monster's state, skill references, ranges and
 * timers, all stored inline.
 */
#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/AssetRefs.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

// Each offset is the previous one plus that field's size: three 8-byte references from 16 end at
// 40, where SkillSpec starts. Inserting or resizing a field shifts everything after it.
#define SIM_NPC_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, ActiveSkill) \
  FIELD(4, ::Sim::NPCState, State) \
  FIELD(8, ::Sim::NPCType, Type) \
  FIELD(12, ::simkit::QBoolean, IsFolloweeVisible) \
  ARRAY(16, ::Sim::AssetRefSkillEventSpec, SkillEventSpecs, 3) \
  FIELD(40, ::Sim::AssetRefSkillSpec, SkillSpec) \
  FIELD(48, ::simkit::EntityRef, FollowEntity) \
  FIELD(56, ::simkit::FP, ActionCooldown) \
  FIELD(64, ::simkit::FP, ActionTime) \
  FIELD(72, ::simkit::FP, ChaseRange) \
  FIELD(80, ::simkit::FP, MoveSpeed) \
  FIELD(88, ::simkit::FP, PatrolRange) \
  FIELD(96, ::simkit::FP, SearchRange) \
  FIELD(104, ::simkit::FP, StateTime) \
  FIELD(112, ::simkit::FPVector2, CenterPosition) \
  FIELD(128, ::simkit::FPVector2, TargetPosition)

// A neutral monster; its entity also carries a Character. Ranges and speeds are world units
// (already scaled), times seconds.
struct NPC {
  // The size must match the end of the last field: TargetPosition starts at 128 and takes 16
  // bytes, giving 144.
  SIMKIT_RECORD(NPC, SIM_NPC_FIELDS, 144, 157)
};
SIMKIT_CHECK_LAYOUT(NPC);

}  // namespace Sim
