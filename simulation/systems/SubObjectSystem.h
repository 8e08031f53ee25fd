#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Bomber mines and revive bombs.
class SubObjectSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "SubObjectSystem"; }
};

}  // namespace Sim
