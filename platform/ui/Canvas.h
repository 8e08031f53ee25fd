#pragma once
// The root of a UI tree drawn over the screen. Size is the screen area it covers, in pixels;
// ScaleFactor is pixels per canvas unit, so the canvas is Size / ScaleFactor units large. Canvases
// with a higher SortOrder are drawn above (and take input before) lower ones; a canvas under
// another canvas sorts its own subtree.
#include <cstdint>

#include "Rect.h"
#include "Vector2.h"
#include "platform/engine/Component.h"

namespace ui {

class Canvas : public engine::Component {
 public:
  Vector2 Size{1280, 720};
  int32_t SortOrder = 0;
  float ScaleFactor = 1;

  // The canvas's own rectangle in canvas units.
  Rect CanvasRect() const { return Rect{0, 0, Size.X / ScaleFactor, Size.Y / ScaleFactor}; }
  // A screen point (pixels) in canvas units.
  Vector2 ScreenToCanvas(Vector2 screen) const { return screen / ScaleFactor; }
};

}  // namespace ui
