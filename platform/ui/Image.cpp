#include "Image.h"

#include "RectTransform.h"
#include "platform/engine/GameObject.h"

namespace ui {

void Image::SetNativeSize() {
  RectTransform* rect = GetComponent<RectTransform>();
  if (!Sprite || !rect) return;
  // Stretching anchors would add the parent's span: they close up onto the lower-left one.
  rect->AnchorMax = rect->AnchorMin;
  rect->SizeDelta = Vector2{static_cast<float>(Sprite->Width), static_cast<float>(Sprite->Height)};
}

}  // namespace ui
