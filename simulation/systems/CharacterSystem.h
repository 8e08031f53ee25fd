#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Environment pass of every character: water, bushes, buildings, visibility, knockback, shields.
class CharacterSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "CharacterSystem"; }
};

}  // namespace Sim
