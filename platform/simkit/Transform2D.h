#pragma once
// An entity's place in the 2D world: position and rotation in radians.
#include "FP.h"
#include "FPVector2.h"

namespace simkit {

struct Transform2D {
  FPVector2 Position;
  FP Rotation;
};

}  // namespace simkit
