#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The tutorial match's steps.
class TutorialSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "TutorialSystem"; }
};

}  // namespace Sim
