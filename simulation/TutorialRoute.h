#pragma once
// The tutorial's built-in player, for headless runs and tests: it plays each step of the tutorial
// match as a new player is meant to — walks to the step's point (through the door that stands open
// for it), fires with auto-aim at the step's monster and stands on the item the monster dropped —
// reading only the newest frame. Fixed point only, so every run with the same seed is the same.
#include <cstdint>

#include "platform/simkit/FP.h"
#include "platform/simkit/RNGSession.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Input.h"

namespace Sim {

class TutorialRoute {
 public:
  // Draws only from a generator seeded by `seed`.
  explicit TutorialRoute(uint64_t seed);
  // The input of `slot` for the next tick; left empty when the slot has no living character.
  void Fill(Frame& frame, int32_t slot, Input& input);

 private:
  simkit::RNGSession rng_;
  int32_t step_ = -1;         // the step that the two fields below belong to
  bool throughDoor_ = false;  // that step's door (if it has one) has been walked through
  simkit::FP fightShare_;     // how close it goes to a monster, a share of its attack's range
  bool fireDown_ = false;     // Fire alternates, so that every other tick is a fresh press
};

}  // namespace Sim
