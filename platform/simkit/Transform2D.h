#pragma once
// The kit's transform component: an entity's place in the 2D world, its position and its rotation
// in radians (counter-clockwise; rotation theta turns local +Y to (-sin theta, cos theta)).
// Physics moves it by the body's velocity; rules may write it at any time, and every later query
// of the tick sees the new place.
#include "FP.h"
#include "FPMath.h"
#include "FPVector2.h"
#include "Record.h"

namespace simkit {

#define SIMKIT_TRANSFORM2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::simkit::FPVector2, Position)            \
  FIELD(16, ::simkit::FP, Rotation)
struct Transform2D {
  SIMKIT_RECORD(Transform2D, SIMKIT_TRANSFORM2D_FIELDS, 24, 211)

  // Local +Y in the world: (-sin, cos) of the rotation.
  FPVector2 Up() const { return {-FPMath::Sin(Rotation), FPMath::Cos(Rotation)}; }
  // Local +X in the world: (cos, sin) of the rotation.
  FPVector2 Right() const { return {FPMath::Cos(Rotation), FPMath::Sin(Rotation)}; }
};
SIMKIT_CHECK_LAYOUT(Transform2D);

}  // namespace simkit
