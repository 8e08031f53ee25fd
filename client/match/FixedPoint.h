#pragma once
// Where floats meet the simulation's fixed point at the client's edges (display, touch input,
// start-point properties): the one checked conversion each way.
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"

namespace Krothals::FixedPoint {

// value × 65536 in single precision, truncated toward zero; NaN gives 0, and a product beyond the
// raw range gives the nearest end of it (infinities included).
simkit::FP FromFloat(float value);
simkit::FPVector2 FromFloat(float x, float y);
// raw ÷ 65536.
float ToFloat(simkit::FP value);

}  // namespace Krothals::FixedPoint
