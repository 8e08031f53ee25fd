#pragma once
// The kit's collider component: the entity's shape (at its transform), its layer and whether it
// is a trigger. Rules may change any field at any time; queries see the change at once and
// contacts from the next physics step. An entity without a transform has no place and is never
// found. A collider without a body counts as kinematic for queries.
#include <cstdint>

#include "Record.h"
#include "Shape2D.h"
#include "ValueTypes.h"

namespace simkit {

#define SIMKIT_PHYSICSCOLLIDER2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, Layer)                                 \
  FIELD(4, ::simkit::QBoolean, IsTrigger)                  \
  FIELD(8, ::simkit::Shape2D, Shape)
struct PhysicsCollider2D {
  SIMKIT_RECORD(PhysicsCollider2D, SIMKIT_PHYSICSCOLLIDER2D_FIELDS, 40, 229)
};
SIMKIT_CHECK_LAYOUT(PhysicsCollider2D);

}  // namespace simkit
