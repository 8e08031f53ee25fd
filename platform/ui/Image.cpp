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

Rect Image::GetDrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  if (!PreserveAspect || !Sprite || Sprite->Width <= 0 || Sprite->Height <= 0 || r.Width <= 0 || r.Height <= 0) return r;
  const auto* rect = GetComponent<RectTransform>();
  const Vector2 pivot = rect ? rect->Pivot : Vector2{0.5f, 0.5f};
  const float spriteRatio = static_cast<float>(Sprite->Width) / static_cast<float>(Sprite->Height);
  const float rectRatio = r.Width / r.Height;
  if (spriteRatio > rectRatio) {
    const float height = r.Width / spriteRatio;
    r.Y += (r.Height - height) * pivot.Y;
    r.Height = height;
  } else {
    const float width = r.Height * spriteRatio;
    r.X += (r.Width - width) * pivot.X;
    r.Width = width;
  }
  return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetDrawingRect();
  vh.AddQuad(r.Min(), r.Max(), GetColor(), {0, 0}, {1, 1});
}

}  // namespace ui
