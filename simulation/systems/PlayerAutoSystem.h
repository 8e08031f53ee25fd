#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Bots: creation from the set-up record's bot list, and their own input.
class PlayerAutoSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "PlayerAutoSystem"; }
};

}  // namespace Sim
