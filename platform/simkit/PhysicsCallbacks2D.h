#pragma once
// The kit's contact-callback component: which contact-start signals the entity's collider asks
// for (see PhysicsSignals2D.h). An entity without it receives none.
#include <cstdint>

#include "Record.h"

namespace simkit {

namespace PhysicsCallbackFlags {
inline constexpr int32_t OnTriggerEnter = 1;    // contacts where either collider is a trigger
inline constexpr int32_t OnCollisionEnter = 2;  // contacts of two solid colliders
}  // namespace PhysicsCallbackFlags

#define SIMKIT_PHYSICSCALLBACKS2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, Flags)                                  \
  GAP(4, 4)
struct PhysicsCallbacks2D {
  SIMKIT_RECORD(PhysicsCallbacks2D, SIMKIT_PHYSICSCALLBACKS2D_FIELDS, 8, 233)
};
SIMKIT_CHECK_LAYOUT(PhysicsCallbacks2D);

}  // namespace simkit
