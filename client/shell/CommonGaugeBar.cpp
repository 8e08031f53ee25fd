#include "CommonGaugeBar.h"

#include <cmath>
#include <string>

#include "platform/engine/App.h"

namespace Krothals {

namespace {

float fillOf(double value, int32_t maxValue) { return maxValue == 0 ? 0.0f : static_cast<float>(value / maxValue); }

std::string ratioText(int64_t value, int32_t maxValue) { return std::to_string(value) + "/" + std::to_string(maxValue); }

}  // namespace

void CommonGaugeBar::stopCountUp() {
  if (countUp) StopRoutine(countUp);
  countUp = {};
}

void CommonGaugeBar::show(int32_t shownValue, int32_t maxValue, double fillValue) {
  if (ui::Text* text = GaugeText.Get()) text->Value = ratioText(shownValue, maxValue);
  if (ui::Image* gauge = Gauge.Get()) gauge->SetFillAmount(fillOf(fillValue, maxValue));
}

void CommonGaugeBar::SetData(const GaugeData& data) {
  stopCountUp();
  if (ui::Text* sub = SubText.Get()) sub->Value = std::to_string(data.SubValue);
  if (ui::Image* gauge = Gauge.Get()) gauge->SetFillAmount(fillOf(data.CurrentValue, data.MaxValue));
  if (ui::Text* text = GaugeText.Get()) {
    text->Value = data.MaxValue == 0 ? std::to_string(data.CurrentValue) + " / Max"
                                     : ratioText(data.CurrentValue, data.MaxValue);
  }
}

void CommonGaugeBar::SetData(int32_t currentValue, int32_t maxValue, int32_t subValue, int32_t addValue) {
  stopCountUp();
  if (ui::Text* sub = SubText.Get()) sub->Value = std::to_string(subValue);
  show(currentValue, maxValue, currentValue);
  if (addValue == 0) return;
  if (!IsActiveAndEnabled()) {
    // No routine can run here: show where the count would end.
    show(currentValue + addValue, maxValue, static_cast<double>(currentValue) + addValue);
    return;
  }
  countUp = StartRoutine(countUpRoutine(currentValue, maxValue, addValue));
}

engine::Routine CommonGaugeBar::countUpRoutine(int32_t currentValue, int32_t maxValue, int32_t addValue) {
  double t = 0;
  while (t < CountUpSeconds) {
    // Halves round to even (the default rounding mode).
    const auto step = static_cast<int32_t>(std::nearbyint(t * addValue));
    show(currentValue + step, maxValue, t * addValue + currentValue);
    t += GetApp().Time().DeltaTime();
    co_await engine::WaitNextFrame();
  }
  show(currentValue + addValue, maxValue, static_cast<double>(currentValue) + addValue);
}

}  // namespace Krothals
