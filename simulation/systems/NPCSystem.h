#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Monsters: placement, roaming, chasing and acting with their skills.
class NPCSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "NPCSystem"; }
};

}  // namespace Sim
