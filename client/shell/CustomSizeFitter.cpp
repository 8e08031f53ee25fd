#include "CustomSizeFitter.h"

#include "platform/engine/GameObject.h"

namespace Krothals {

void CustomSizeFitter::Start() {
  rectTransform = GetComponent<ui::RectTransform>();
  started = true;
}

void CustomSizeFitter::Update() {
  ui::RectTransform* own = rectTransform.Get();
  const ui::RectTransform* target = Target.Get();
  if (!started || !own || !target) return;
  float width = target->SizeDelta.X + WidthFadding;
  if (width < MinimumWidth && MinimumWidth > 0) width = MinimumWidth;
  own->SizeDelta = ui::Vector2{width, own->SizeDelta.Y};
}

}  // namespace Krothals
