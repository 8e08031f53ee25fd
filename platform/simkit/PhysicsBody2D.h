#pragma once
// The kit's physics body component. Each physics step moves the entity's transform by
// Velocity x the tick's seconds and then pushes it out of the blocking colliders it overlaps (see
// PhysicsSystem2D). The step never writes Velocity: there is no gravity, damping or turning; the
// rules set the velocity every tick they want the body to move.
#include <cstdint>

#include "FPVector2.h"
#include "Record.h"

namespace simkit {

// Dynamic and kinematic bodies move alike; the kind sorts the entity's collider for queries
// (query option 4 for dynamic, 2 for kinematic).
enum class PhysicsBodyKind : int32_t { Dynamic = 0, Kinematic = 1 };

#define SIMKIT_PHYSICSBODY2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::simkit::PhysicsBodyKind, Kind)            \
  GAP(4, 4)                                            \
  FIELD(8, ::simkit::FPVector2, Velocity)
struct PhysicsBody2D {
  SIMKIT_RECORD(PhysicsBody2D, SIMKIT_PHYSICSBODY2D_FIELDS, 24, 227)
};
SIMKIT_CHECK_LAYOUT(PhysicsBody2D);

}  // namespace simkit
