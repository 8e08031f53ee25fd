#pragma once
// One player's input for one tick: the only way a player acts on the match.
#include "platform/simkit/BitStream.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Enums.h"

namespace Sim {

#define SIM_INPUT_FIELDS(FIELD, ARRAY, GAP)         \
  FIELD(0, ::Sim::FireState, FireState)             \
  GAP(4, 4)                                         \
  FIELD(8, ::simkit::FP, FireAngle)                 \
  FIELD(16, ::simkit::FP, FireMagnitude)            \
  FIELD(24, ::simkit::Button, Fire)                 \
  FIELD(36, ::simkit::Button, HealKit)              \
  FIELD(48, ::simkit::FPVector2, MovementVector)

// FireAngle: aim direction in radians (0 points along +Y); FireMagnitude: aim distance as a
// fraction 0..1 of the skill's range, above 0 while aiming.
struct Input {
  SIMKIT_RECORD(Input, SIM_INPUT_FIELDS, 64, 109)
  static constexpr int32_t ALIGNMENT = 8;
  static constexpr int32_t MAX_COUNT = 22;
  // Upper bound of the network form's size.
  static constexpr size_t MAX_ENCODED_BYTES = 48;

  // The network form, both ways: FireState (32 bits), FireAngle and FireMagnitude (raw 64 bits
  // each), Fire and HealKit (one bit each: down), MovementVector (raw X, then raw Y). Reading
  // gives buttons that carry only down or up: down is press frame 1, release frame 0, up the
  // reverse, both with update frame 1.
  static void Serialize(Input& record, ::simkit::BitStream& stream);
  static void Write(::simkit::BitStream& stream, const Input& input);
  static Input Read(::simkit::BitStream& stream);
};
SIMKIT_CHECK_LAYOUT(Input);

}  // namespace Sim
