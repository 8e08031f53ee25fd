#pragma once
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Buff pass: once per tick, every player's and NPC's buffs (culled or not), each list from its last
// entry to its first: the per-kind step (standing still, regeneration, poison, pull), then the
// countdown that removes an entry whose time runs out.
//
// Every entry present when the pass reaches a character, and not removed meanwhile, is stepped and
// counted down exactly once; entries added during the pass wait for the next tick; a character
// whose list goes (its death) is left at once, also in the middle of its poison ticks.
class CharacterSubSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "CharacterSubSystem"; }
  void Update(Frame& f) override;

 private:
  // The characters to visit, taken when the pass starts (scratch, reused; not match state).
  std::vector<simkit::EntityRef> characters_;
};

}  // namespace Sim
