#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Trains along the map's railway and their cargo containers.
class TrainSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "TrainSystem"; }
};

}  // namespace Sim
