/*
 * Shifts rectangle edges once, at start, by the safe area's left and bottom margins: the
 * component's own rectangle inwards, the listed ones outwards.
 */
#include "SafeAreaHelper.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Screen.h"

namespace Krothals {

void SafeAreaHelper::Start() {
  const ui::Rect safe = ui::Screen::Of(GetApp()).SafeArea();
  const float a = safe.X / PixelsPerUnit;
  const float b = safe.Y / PixelsPerUnit;
  // sign +1 insets a rectangle, -1 pushes it out.
  auto move = [&](ui::RectTransform& rect, float sign) {
    ui::Vector2 min = rect.OffsetMin();
    ui::Vector2 max = rect.OffsetMax();
    if (IsSafeLeft) min.X += sign * a;
    // With safe.X 90, a is 60: sign 1 takes max.X from 0 to -60, sign -1 takes it to 60.
    if (IsSafeRight) max.X -= sign * a;
    if (isSafeBottom) min.Y += sign * b;
    rect.SetOffsetMin(min);
    rect.SetOffsetMax(max);
  };
  if (auto* own = GetComponent<ui::RectTransform>()) move(*own, 1);
  for (const auto& unsafe : UnsafeArea) {
    if (ui::RectTransform* rect = unsafe.Get()) move(*rect, -1);
  }
}

}  // namespace Krothals
