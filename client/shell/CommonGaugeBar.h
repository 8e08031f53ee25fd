#pragma once
// A numeric gauge: a fill, a "current/max" text and a sub value (a level or step beside the bar).
// The four-number form can count the text and the fill up from the current value by an added
// amount over one second of scaled time, ending exactly on current + added. Every SetData first
// stops a count-up still running on this gauge, so an older animation never overwrites newer
// numbers. With a maximum of 0 the fill is 0.
#include <cstdint>

#include "GaugeData.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Krothals {

class CommonGaugeBar : public engine::Behaviour {
 public:
  static constexpr double CountUpSeconds = 1.0;

  engine::Ref<ui::Text> GaugeText;
  engine::Ref<ui::Image> Gauge;  // a filled image
  engine::Ref<ui::Text> SubText;

  // SubValue, the fill and "current/max"; "current / Max" when MaxValue is 0.
  void SetData(const GaugeData& data);
  // subValue, the fill and "current/max" (also for a maximum of 0); with an addValue, then a
  // count-up to current + addValue. A gauge that is inactive or disabled shows the end at once.
  void SetData(int32_t currentValue, int32_t maxValue, int32_t subValue, int32_t addValue = 0);

  bool IsCountingUp() const { return countUp.IsRunning(); }

 private:
  void stopCountUp();
  void show(int32_t shownValue, int32_t maxValue, double fillValue);
  engine::Routine countUpRoutine(int32_t currentValue, int32_t maxValue, int32_t addValue);

  engine::RoutineHandle countUp;
};

}  // namespace Krothals
