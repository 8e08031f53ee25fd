#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Straight and lobbed shots: flight, hits, landing.
class ProjectileSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "ProjectileSystem"; }
};

}  // namespace Sim
