#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The tutorial match's monsters, doors and items.
class TutorialSubSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "TutorialSubSystem"; }
};

}  // namespace Sim
