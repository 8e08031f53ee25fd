#include "DragThresholdSetter.h"

#include "platform/engine/App.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"

namespace Krothals {

void DragThresholdSetter::Start() {
  const float dpi = ui::Screen::Of(GetApp()).Dpi;
  if (!(dpi > 0)) return;  // a threshold of 0 would turn every tap into a drag
  ui::EventSystem::Of(GetApp()).DragThreshold = ThresholdFor(dpi);
}

}  // namespace Krothals
