#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Items: placement, drops, pick-up.
class ItemSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "ItemSystem"; }
};

}  // namespace Sim
