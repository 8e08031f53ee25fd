#pragma once
// The numbers a progress gauge shows: a sub value (a level or step beside the bar) and the fill,
// CurrentValue out of MaxValue.
#include <cstdint>

namespace Krothals {

struct GaugeData {
  int32_t SubValue = 0;
  int32_t CurrentValue = 0;
  int32_t MaxValue = 0;

  bool operator==(const GaugeData&) const = default;
};

}  // namespace Krothals
