#pragma once
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/Enums.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The tutorial match's steps: each tick the player's position, levels, kills and input are tested
// against the condition of the current step (_globals_.TutorialStep); a step that is met moves the
// counter on by one and tells the client through EventTutorialStepChangedEvent. The talk steps
// simply last talkTime.
class TutorialSystem final : public SystemMainThread {
 public:
  // How long each talk step lasts (1.5 s).
  static constexpr simkit::FP talkTime = simkit::FP::FromRaw(98304);
  // A door counts as reached under this distance from its point (3.5).
  static constexpr simkit::FP doorApprochDistance = simkit::FP::FromRaw(229376);
  // The Move step ends under this distance from its target (12).
  static constexpr simkit::FP moveDistance = simkit::FP::FromRaw(786432);
  static constexpr simkit::FPVector2 moveTarget{simkit::FP::FromRaw(229376), simkit::FP::FromRaw(-1694105)};
  // Any level at or above this one ends the DiamondItemPick step.
  static constexpr int16_t diamondLevel = 4;

  std::string_view Name() const override { return "TutorialSystem"; }
  void Update(Frame& f) override;

  // The point of door `index` (0 to 5), as the doors are placed.
  static simkit::FPVector2 DoorPoint(int32_t index);
  // Door `index` stands open while the tutorial is at `step`.
  static bool IsDoorOpen(int32_t index, TutorialStep step);
};

}  // namespace Sim
