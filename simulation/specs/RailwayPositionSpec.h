#pragma once
// The railway of a map (the map's path + "_RailwayPosition"): a closed polyline, point i joined to
// point i + 1 and the last to the first.
#include <vector>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"

namespace Sim {

class RailwayPositionSpec final : public simkit::Asset {
 public:
  struct PositionData {
    simkit::FPVector2 Position;
    simkit::FP Length;  // length of the segment starting here (above 0: a car's advance is divided by it)
  };

  std::vector<PositionData> PositionDatas;
};

}  // namespace Sim
