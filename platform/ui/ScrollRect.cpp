#include "ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"

namespace ui {

namespace {

float& Axis(Vector2& v, int axis) { return axis == 0 ? v.X : v.Y; }
float Axis(const Vector2& v, int axis) { return axis == 0 ? v.X : v.Y; }

}  // namespace

Rect ScrollRect::ViewRect() const {
  if (const RectTransform* view = Viewport.Get()) return view->CanvasRect();
  const RectTransform* own = GetComponent<RectTransform>();
  return own ? own->CanvasRect() : Rect{};
}

Rect ScrollRect::ContentRect() const {
  const RectTransform* content = Content.Get();
  return content ? content->CanvasRect() : ViewRect();
}

float ScrollRect::normalized(int axis) const {
  const Rect view = ViewRect();
  const Rect content = ContentRect();
  const float viewMin = Axis(view.Min(), axis);
  const float contentMin = Axis(content.Min(), axis);
  const float hidden = Axis(content.Size(), axis) - Axis(view.Size(), axis);
  if (hidden <= 0) return viewMin > contentMin ? 1.0f : 0.0f;
  return (viewMin - contentMin) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  setNormalized(0, value.X);
  setNormalized(1, value.Y);
}

void ScrollRect::setNormalized(int axis, float value) {
  RectTransform* content = Content.Get();
  if (!content || std::isnan(value)) return;
  if (Movement != MovementType::Unrestricted) value = std::clamp(value, 0.0f, 1.0f);
  const Rect view = ViewRect();
  const Rect rect = ContentRect();
  const float hidden = Axis(rect.Size(), axis) - Axis(view.Size(), axis);
  if (hidden <= 0) return;
  const float wantedMin = Axis(view.Min(), axis) - value * hidden;
  if (moveContent(axis, Axis(content->AnchoredPosition, axis) + (wantedMin - Axis(rect.Min(), axis)))) changed();
}

bool ScrollRect::moveContent(int axis, float anchored) {
  RectTransform* content = Content.Get();
  if (!content || Axis(content->AnchoredPosition, axis) == anchored) return false;
  Axis(content->AnchoredPosition, axis) = anchored;
  return true;
}

float ScrollRect::clampedAnchored(int axis, float anchored) const {
  const RectTransform* content = Content.Get();
  if (!content) return anchored;
  const Rect view = ViewRect();
  const Rect rect = ContentRect();
  const float hidden = Axis(rect.Size(), axis) - Axis(view.Size(), axis);
  const float current = Axis(content->AnchoredPosition, axis);
  if (hidden <= 0) return current;
  // The content's lower edge may lie between the view's lower edge and `hidden` below it.
  const float contentMin = Axis(rect.Min(), axis) + (anchored - current);
  const float viewMin = Axis(view.Min(), axis);
  const float clampedMin = std::clamp(contentMin, viewMin - hidden, viewMin);
  return anchored + (clampedMin - contentMin);
}

void ScrollRect::changed() { OnValueChanged.Invoke(NormalizedPosition()); }

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  RectTransform* content = Content.Get();
  const RectTransform* own = GetComponent<RectTransform>();
  if (!content || !IsActiveAndEnabled()) return;
  const Canvas* root = own ? own->RootCanvas() : content->RootCanvas();
  dragging_ = true;
  // From where the pointer went down, so the content keeps under the finger across the threshold.
  dragStartPointer = root ? root->ScreenToCanvas(data.PressPosition) : data.PressPosition;
  dragStartContent = content->AnchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  RectTransform* content = Content.Get();
  if (!dragging_ || !content) return;
  const Canvas* root = content->RootCanvas();
  const Vector2 pointer = root ? root->ScreenToCanvas(data.Position) : data.Position;
  const Vector2 offset = pointer - dragStartPointer;
  bool moved = false;
  for (int axis = 0; axis < 2; ++axis) {
    if (!scrolls(axis)) continue;
    float anchored = Axis(dragStartContent, axis) + Axis(offset, axis);
    if (Movement == MovementType::Clamped) anchored = clampedAnchored(axis, anchored);
    // Content that fits the view does not move, whatever the movement type says, but Unrestricted.
    const Rect view = ViewRect();
    const Rect rect = ContentRect();
    if (Movement != MovementType::Unrestricted && Axis(rect.Size(), axis) <= Axis(view.Size(), axis)) continue;
    moved = moveContent(axis, anchored) || moved;
  }
  if (moved) changed();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  if (!dragging_) return;
  dragging_ = false;
  if (Movement != MovementType::Elastic) return;
  bool moved = false;
  for (int axis = 0; axis < 2; ++axis) {
    const RectTransform* content = Content.Get();
    if (!content || !scrolls(axis)) continue;
    moved = moveContent(axis, clampedAnchored(axis, Axis(content->AnchoredPosition, axis))) || moved;
  }
  if (moved) changed();
}

}  // namespace ui
