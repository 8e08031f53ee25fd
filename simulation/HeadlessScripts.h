#pragma once
// The headless runner's built-in input scripts, which stand in for human players: in a Solo match
// each human looks for the nearest opponent, closes in and fires at it with its robot attack, its
// robot skill and its pilot skill as they come off cooldown, heals when hurt, and otherwise walks
// to nearby items, stays inside the danger zone and wanders; in the tutorial the route script
// plays each step. They read the newest simulated frame (never change it), compute in FP only and
// draw from the kit's generator, one stream per slot, so the same frames give the same inputs on
// every machine.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/RNGSession.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Input.h"

namespace Sim {

// Fills the input of `slot` for `tick` from `newest`, the newest simulated frame (the verified
// frame in local, sync-test and replay runs; a peer's predicted frame); `repeatable` starts true.
// A script is a value: each session polls its own copy.
using FrameInputScript = std::function<void(Frame& newest, int32_t slot, int32_t tick, Input& input, bool& repeatable)>;

class HumanScript {
 public:
  // Distances in world units; times in ticks.
  static constexpr simkit::FP EngageRange = simkit::FP::FromInt(14);
  static constexpr simkit::FP ItemRange = simkit::FP::FromInt(16);
  static constexpr simkit::FP ZoneMargin = simkit::FP::FromInt(6);
  static constexpr int32_t WanderTicks = 90;
  static constexpr int32_t StrafeTicks = 60;

  explicit HumanScript(int32_t seed) : seed_(seed) {}
  void operator()(Frame& frame, int32_t slot, int32_t tick, Input& input, bool& repeatable);

 private:
  struct Slot {
    bool Started = false;
    simkit::RNGSession Rng{};
    simkit::FPVector2 Wander;
    int32_t WanderUntil = 0;
    int32_t StrafeSign = 1;
    int32_t StrafeUntil = 0;
    bool FireWasDown = false;
    bool HealWasDown = false;
  };
  struct Seen {
    simkit::EntityRef Entity;
    simkit::FPVector2 Position;
  };
  Slot& slotState(int32_t slot);
  // What every slot of one tick looks at, gathered once per frame: each human slot's living body,
  // the living players and monsters, and the items.
  void look(Frame& frame, int32_t slot);
  // The items of the frame `look` last looked at, gathered on the first call after it.
  const std::vector<Seen>& items(Frame& frame);

  int32_t seed_;
  Slot slots_[Input::MAX_COUNT];
  const Frame* seenFrame_ = nullptr;
  int32_t seenTick_ = -1;
  int32_t seenSlot_ = -1;
  simkit::EntityRef humans_[Input::MAX_COUNT];
  std::vector<Seen> opponents_;
  std::vector<Seen> items_;
  bool itemsSeen_ = false;
};

// The tutorial's route through its steps.
FrameInputScript TutorialInputs(int32_t seed);
// The built-in script of a match mode: HumanScript in Solo, the route in the tutorial.
FrameInputScript BuiltInInputs(GameMode mode, int32_t seed);

}  // namespace Sim
