#pragma once
// The game's constants. Lengths from the specs (speeds, NPC ranges, cast distances) are in spec
// units and are multiplied by MeterBase to become world lengths.
#include <cstdint>

#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"

namespace Sim {

struct Consts {
  // A circle; the kit's query shapes replace it when the 2D physics layer arrives.
  struct CircleShape {
    simkit::FPVector2 Center;
    simkit::FP Radius;
  };

  // Seconds a character stays visible to all after revealing itself (0.5).
  static constexpr simkit::FP ForceVisibleTime = simkit::FP::FromRaw(32768);
  // Shape of point queries: a circle of radius 0 at the origin.
  static constexpr CircleShape DotShape{};
  // Layers 8 (characters) and 16 (cargo containers and blockers): 0x10100.
  static constexpr int32_t LayerMaskDefault = 65792;
  // The kit's query flags for kinematic (2) and dynamic (4) bodies.
  static constexpr int32_t QueryOptionsDefault = 6;
  // The game's length unit, 1.2.
  static constexpr simkit::FP MeterBase = simkit::FP::FromRaw(78643);
  // MeterBase / 100 by integer division of the raw value: raw 786, not 786.43.
  static constexpr simkit::FP CentimeterBase = simkit::FP::FromRaw(78643 / 100);
  // MeterBase for the client, as a float.
  static constexpr float MeterBaseAsFloat = 78643 / 65536.0f;
  // Auto-aim search radius, 16, not scaled by MeterBase.
  static constexpr simkit::FP AutoAimRadius = simkit::FP::FromRaw(1048576);
  // How far a character in a bush sees another in the same bush: 9 x MeterBase (about 10.8).
  static constexpr simkit::FP BushSightRadius = simkit::FP::FromRaw(9 * 78643);
  static constexpr int32_t HealKitMaxCount = 4;
};

static_assert(Consts::CentimeterBase.RawValue == 786);

}  // namespace Sim
