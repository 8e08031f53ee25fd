#include "PopupBlocker.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void PopupBlocker::SetDimmed(bool dimmed) {
  if (ui::Image* image = Image.Get()) image->SetColor(dimmed ? DimmedColor : TransparentColor);
}

void PopupBlocker::BuildTemplate(engine::GameObject& root) {
  root.AddComponent<ui::RectTransform>()->Stretch();
  auto* image = root.AddComponent<ui::Image>();
  image->SetColor(DimmedColor);
  // A transparent blocker still catches touches: the hit test ignores the colour.
  image->RaycastTarget = true;
  root.AddComponent<PopupBlocker>()->Image = image;
}

}  // namespace Krothals
