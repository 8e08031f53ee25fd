#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The closing danger zone and its damage ticks.
class DangerZoneSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "DangerZoneSystem"; }
};

}  // namespace Sim
