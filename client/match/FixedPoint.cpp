#include "FixedPoint.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Krothals::FixedPoint {

simkit::FP FromFloat(float value) {
  const float scaled = value * 65536.0f;
  if (std::isnan(scaled)) return simkit::FP::FromRaw(0);
  // 2^63 is exact in a float; every float below it converts without overflow.
  constexpr float kLimit = 9223372036854775808.0f;
  if (scaled >= kLimit) return simkit::FP::FromRaw(std::numeric_limits<int64_t>::max());
  if (scaled <= -kLimit) return simkit::FP::FromRaw(std::numeric_limits<int64_t>::min());
  return simkit::FP::FromRaw(static_cast<int64_t>(scaled));
}

simkit::FPVector2 FromFloat(float x, float y) { return {FromFloat(x), FromFloat(y)}; }

float ToFloat(simkit::FP value) { return static_cast<float>(value.RawValue) / 65536.0f; }

}  // namespace Krothals::FixedPoint
