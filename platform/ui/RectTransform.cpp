#include "RectTransform.h"

#include "Canvas.h"
#include "platform/engine/GameObject.h"

namespace ui {

void RectTransform::SetOffsetMin(Vector2 value) {
  const Vector2 shift = value - OffsetMin();
  SizeDelta = SizeDelta - shift;
  AnchoredPosition = AnchoredPosition + Vector2::Scale(shift, Vector2::One() - Pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 shift = value - OffsetMax();
  SizeDelta = SizeDelta + shift;
  AnchoredPosition = AnchoredPosition + Vector2::Scale(shift, Pivot);
}

void RectTransform::Stretch() {
  AnchorMin = Vector2::Zero();
  AnchorMax = Vector2::One();
  SizeDelta = Vector2::Zero();
  AnchoredPosition = Vector2::Zero();
}

Rect RectTransform::RectIn(const Rect& parent) const {
  const Vector2 low = parent.Min() + Vector2::Scale(AnchorMin, parent.Size());
  const Vector2 high = parent.Min() + Vector2::Scale(AnchorMax, parent.Size());
  const Vector2 size = high - low + SizeDelta;
  const Vector2 pivot = low + Vector2::Scale(high - low, Pivot) + AnchoredPosition;
  const Vector2 corner = pivot - Vector2::Scale(size, Pivot);
  return Rect{corner.X, corner.Y, size.X, size.Y};
}

Rect RectTransform::CanvasRect() const {
  const engine::GameObject* parent = GetGameObject().Parent();
  if (const RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr) {
    return RectIn(parentRect->CanvasRect());
  }
  if (const Canvas* canvas = GetComponent<Canvas>()) return canvas->CanvasRect();
  // A canvas object without a RectTransform of its own still lays out its children.
  if (const Canvas* canvas = parent ? parent->GetComponent<Canvas>() : nullptr) return RectIn(canvas->CanvasRect());
  return RectIn(Rect{});
}

}  // namespace ui

namespace ui {

Rect RectTransform::LocalRect() const {
  const Rect r = CanvasRect();
  return Rect{-Pivot.X * r.Width, -Pivot.Y * r.Height, r.Width, r.Height};
}

Vector2 RectTransform::PivotPoint() const {
  const Rect r = CanvasRect();
  return r.Min() + Vector2::Scale(Pivot, r.Size());
}

namespace {

// Where a child's local position is measured from.
Vector2 ParentOrigin(const RectTransform& rect) {
  const engine::GameObject* parent = rect.GetGameObject().Parent();
  if (const RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr) {
    return parentRect->PivotPoint();
  }
  if (const Canvas* canvas = rect.GetComponent<Canvas>()) return canvas->CanvasRect().Center();
  if (const Canvas* canvas = parent ? parent->GetComponent<Canvas>() : nullptr) return canvas->CanvasRect().Center();
  return Vector2{};
}

}  // namespace

Vector2 RectTransform::LocalPosition() const { return PivotPoint() - ParentOrigin(*this); }

void RectTransform::SetLocalPosition(Vector2 position) {
  AnchoredPosition = AnchoredPosition + (position - LocalPosition());
}

const Canvas* RectTransform::RootCanvas() const {
  const Canvas* root = nullptr;
  for (const engine::GameObject* o = &GetGameObject(); o; o = o->Parent()) {
    if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  const Canvas* root = RootCanvas();
  const Vector2 canvasPoint = root ? root->ScreenToCanvas(screen) : screen;
  return canvasPoint - PivotPoint();
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
  const Canvas* root = RootCanvas();
  const Vector2 canvasPoint = PivotPoint() + local;
  return root ? root->CanvasToScreen(canvasPoint) : canvasPoint;
}

}  // namespace ui
