#pragma once
// The layout rectangle of a UI object, placed inside its parent's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 its lower-left corner, 1,1 its
// upper-right); SizeDelta is how much larger the rectangle is than the span between the anchors;
// AnchoredPosition moves the pivot from the point the anchors give it; the pivot is a fraction of
// the rectangle itself. The offsets are the same values seen from the anchor corners: OffsetMin
// from the lower-left anchor to the lower-left corner, OffsetMax from the upper-right anchor to
// the upper-right corner.
//
// An object that carries a Canvas and has no RectTransform parent is the root: its rectangle is
// the canvas's (a canvas object without a RectTransform lays out its children the same way). The
// rectangle ignores the object's own rotation and scale.
//
// Local points are in canvas units from the rectangle's pivot (LocalRect); screen points are pixels
// from the screen's lower-left corner, turned into canvas units by the root canvas's ScaleFactor.
#include "Rect.h"
#include "Vector2.h"
#include "platform/engine/Component.h"

namespace ui {

class Canvas;

class RectTransform : public engine::Component {
 public:
  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  Vector2 Pivot{0.5f, 0.5f};
  Vector2 SizeDelta{100, 100};
  Vector2 AnchoredPosition;

  Vector2 OffsetMin() const { return AnchoredPosition - Vector2::Scale(SizeDelta, Pivot); }
  Vector2 OffsetMax() const { return AnchoredPosition + Vector2::Scale(SizeDelta, Vector2::One() - Pivot); }
  // Moves one corner and keeps the other where it is.
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);

  // Anchors at the parent's corners and no offsets: the rectangle fills its parent.
  void Stretch();

  // The rectangle in the units of the root canvas, from the parents' rectangles.
  Rect CanvasRect() const;
  // The rectangle inside a parent rectangle.
  Rect RectIn(const Rect& parent) const;

  // The rectangle around the pivot: (-pivot x width, -pivot y height, width, height).
  Rect LocalRect() const;
  // The pivot in the root canvas's units.
  Vector2 PivotPoint() const;
  // The pivot from the parent's pivot (the centre of the canvas for a top rectangle), in canvas
  // units; setting it moves AnchoredPosition by the same amount.
  Vector2 LocalPosition() const;
  void SetLocalPosition(Vector2 position);

  // The outermost canvas at or above this object, or none.
  const Canvas* RootCanvas() const;
  // A screen point as a local point of this rectangle, and back.
  Vector2 ScreenToLocal(Vector2 screen) const;
  Vector2 LocalToScreen(Vector2 local) const;
  // Whether the screen point lies on the rectangle (edges included).
  bool ContainsScreenPoint(Vector2 screen) const { return LocalRect().Contains(ScreenToLocal(screen)); }
};

}  // namespace ui
