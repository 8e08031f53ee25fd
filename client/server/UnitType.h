#pragma once
// Kind of a unit: ids below 100 are pilots, 100 and above robots.
#include <cstdint>

namespace Krothals {

enum class UnitType : int32_t {
  Pilot = 0,
  Robot = 1,
};

}  // namespace Krothals
