#pragma once
// Sets the event system's drag threshold to half a centimetre of the screen, in whole pixels, when
// it starts. A screen that does not tell its density keeps the threshold it has.
#include "platform/engine/Behaviour.h"

namespace Krothals {

class DragThresholdSetter : public engine::Behaviour {
 public:
  static constexpr float inchToCm = 2.54f;
  static constexpr float dragThresholdCM = 0.5f;

  // The threshold in pixels for a density in dots per inch.
  static int ThresholdFor(float dpi) { return static_cast<int>(dpi * dragThresholdCM / inchToCm); }

 protected:
  void Start() override;
};

}  // namespace Krothals
