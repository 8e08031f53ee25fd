#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Players: creation from their set-up records, movement, aiming, casting, cooldowns, heal kits.
class PlayerSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "PlayerSystem"; }
};

}  // namespace Sim
