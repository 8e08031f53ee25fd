#pragma once
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Buff pass: adds, stacks, counts down and removes every character's buffs.
class CharacterSubSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "CharacterSubSystem"; }
};

}  // namespace Sim
