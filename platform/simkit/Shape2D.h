#pragma once
// The shape of a 2D collider or query: a point, a circle or a box, centred on its owner's position
// and turned by its owner's rotation.
//
// A box's Extents are HALF extents: the box reaches Extents.X to either side along its local +X
// axis and Extents.Y along its local +Y axis. A rotation of theta radians turns local +X to
// (cos theta, sin theta) and local +Y to (-sin theta, cos theta), so a box (w, h) turned by an aim
// angle lies h along the aim and w across it.
#include <cstdint>

#include "FP.h"
#include "FPVector2.h"
#include "Record.h"

namespace simkit {

enum class Shape2DType : int32_t {
  None = 0,    // no geometry: never overlaps, never hit
  Point = 1,   // a circle of radius 0
  Circle = 2,  // Radius
  Box = 3,     // Extents (half extents)
};

#define SIMKIT_SHAPE2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, ::simkit::Shape2DType, Type)          \
  GAP(4, 4)                                      \
  FIELD(8, ::simkit::FP, Radius)                 \
  FIELD(16, ::simkit::FPVector2, Extents)
struct Shape2D {
  SIMKIT_RECORD(Shape2D, SIMKIT_SHAPE2D_FIELDS, 32, 223)

  static constexpr Shape2D MakePoint() { return Shape2D{Shape2DType::Point, {}, {}, {}}; }
  static constexpr Shape2D MakeCircle(FP radius) { return Shape2D{Shape2DType::Circle, {}, radius, {}}; }
  // `halfExtents`: half the width (X) and half the height (Y).
  static constexpr Shape2D MakeBox(FPVector2 halfExtents) { return Shape2D{Shape2DType::Box, {}, {}, halfExtents}; }
};
SIMKIT_CHECK_LAYOUT(Shape2D);

}  // namespace simkit
