#pragma once
// Whole numbers from fixed-point amounts, and the clamps that keep 64-bit hit-point arithmetic
// from wrapping when it is stored back into 32- or 16-bit fields.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/simkit/FP.h"

namespace Sim {

// floor(x + 0.5): the raw value shifted right by 16 plus bit 15 of the raw value (halves upward,
// also below zero: -0.5 gives 0, -0.6 gives -1).
constexpr int64_t RoundToInt(simkit::FP x) { return (x.RawValue >> 16) + ((x.RawValue >> 15) & 1); }

constexpr int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
constexpr int16_t ClampToInt16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// a x b on raw values, saturated to the FP range instead of wrapping (amplified damage can meet
// large multipliers from content).
constexpr simkit::FP MulSaturated(simkit::FP a, simkit::FP b) {
  const __int128 p = (static_cast<__int128>(a.RawValue) * b.RawValue) >> simkit::FP::Precision;
  if (p > std::numeric_limits<int64_t>::max()) return simkit::FP::FromRaw(std::numeric_limits<int64_t>::max());
  if (p < std::numeric_limits<int64_t>::min()) return simkit::FP::FromRaw(std::numeric_limits<int64_t>::min());
  return simkit::FP::FromRaw(static_cast<int64_t>(p));
}

}  // namespace Sim
