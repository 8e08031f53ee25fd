#include "Image.h"

#include <algorithm>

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

bool Image::IsRaycastLocationValid(Vector2 point, const Rect& rect) const {
  if (!(AlphaHitTestMinimumThreshold > 0) || !Sprite || Sprite->AlphaMask.empty() || !(rect.Width > 0) ||
      !(rect.Height > 0))
    return true;
  const float u = (point.X - rect.X) / rect.Width;
  const float v = (point.Y - rect.Y) / rect.Height;
  const auto x = static_cast<int32_t>(std::clamp(u, 0.0f, 1.0f) * static_cast<float>(Sprite->Width - 1) + 0.5f);
  const auto y = static_cast<int32_t>(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(Sprite->Height - 1) + 0.5f);
  return Sprite->AlphaAt(x, y) >= AlphaHitTestMinimumThreshold;
}

}  // namespace ui
