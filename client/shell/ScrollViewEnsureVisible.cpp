/*
 * Scrolls a ScrollRect so that an item's centre meets the mask's centre, as far as the scroll
 * limits allow. Awake caches the references, CenteredPosition turns the distance between the
 * centres into a normalized position, and CenterOnItem applies that at once or through a tween.
 */
#include "ScrollViewEnsureVisible.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Krothals {

namespace {

// The change of one axis's normalized position for a distance `d` between the centres; 0 when the
// axis does not scroll or its content is not larger than the view.
float changeOf(bool scrolls, float d, float contentSize, float viewSize) {
  // Content of 1000 in a view of 600 leaves 400 units to scroll, so a distance of 100 is a change
  // of 0.25.
  const float room = contentSize - viewSize;
  if (!scrolls || !(room > 0)) return 0;
  const float change = d / room;
  return std::isfinite(change) ? change : 0;
}

}  // namespace

void ScrollViewEnsureVisible::Awake() {
  scrollRect = GetComponent<ui::ScrollRect>();
  scrollTransform = GetComponent<ui::RectTransform>();
  if (ui::ScrollRect* scroll = scrollRect.Get()) content = scroll->Content;
}

ui::Vector2 ScrollViewEnsureVisible::CenteredPosition(const ui::RectTransform& target) const {
  const ui::ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return {};
  const ui::Vector2 current = scroll->NormalizedPosition();
  const ui::RectTransform* mask = MaskTransform.Get();
  const ui::RectTransform* view = scrollTransform.Get();
  const ui::RectTransform* contentRect = content.Get();
  if (!mask || !view || !contentRect) return current;

  // Rectangles ignore rotation and scale, so canvas-unit distances are the scroll view's own.
  const ui::Vector2 d = mask->CanvasRect().Center() - target.CanvasRect().Center();
  const ui::Rect contentBox = contentRect->CanvasRect();
  const ui::Rect viewBox = view->CanvasRect();
  // An item 100 units right of the mask's centre gives d.X = -100; with 400 units of room, 0.5
  // becomes 0.75.
  ui::Vector2 next{current.X - changeOf(scroll->Horizontal, d.X, contentBox.Width, viewBox.Width),
                   current.Y - changeOf(scroll->Vertical, d.Y, contentBox.Height, viewBox.Height)};
  // Clamping leaves an item near either end of the content off centre.
  if (scroll->Movement != ui::ScrollRect::MovementType::Unrestricted) {
    next.X = std::clamp(next.X, 0.0f, 1.0f);
    next.Y = std::clamp(next.Y, 0.0f, 1.0f);
  }
  // A NaN in the current position would carry through to the result; that axis falls back to 0.
  if (!std::isfinite(next.X)) next.X = std::isfinite(current.X) ? current.X : 0;
  if (!std::isfinite(next.Y)) next.Y = std::isfinite(current.Y) ? current.Y : 0;
  return next;
}

void ScrollViewEnsureVisible::CenterOnItem(const ui::RectTransform& target) {
  ui::ScrollRect* scroll = scrollRect.Get();
  if (!scroll) return;
  const ui::Vector2 next = CenteredPosition(target);
  if (Snap) {
    scroll->SetNormalizedPosition(next);
    return;
  }
  engine::App& app = GetApp();
  // Ends the tween an earlier call started on this target, so that two do not drive the position
  // together.
  tween::Kill(app, scroll, false);
  // The tween's functions hold a Ref, so once the scroll view is gone they read zero and write
  // nothing.
  engine::Ref<ui::ScrollRect> ref(scroll);
  tween::To<ui::Vector2>(
      app, [ref] { return ref ? ref->NormalizedPosition() : ui::Vector2{}; },
      [ref](ui::Vector2 value) {
        if (ui::ScrollRect* live = ref.Get()) live->SetNormalizedPosition(value);
      },
      next, AnimTime)
      .SetTarget(scroll);
}

}  // namespace Krothals
