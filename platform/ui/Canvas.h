#pragma once
// The root of a UI tree drawn over the screen. Size is the screen area it covers, in pixels;
// ScaleFactor is pixels per canvas unit, so the canvas is Size / ScaleFactor units large. Canvases
// with a higher SortOrder are drawn above (and take input before) lower ones; a canvas under
// another canvas sorts its own subtree.
#include <cmath>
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
  // A screen point (pixels) in canvas units, and back.
  Vector2 ScreenToCanvas(Vector2 screen) const { return screen / ScaleFactor; }
  Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * ScaleFactor; }

  // Covers a screen of `screen` pixels with a layout made for `reference` units: the scale follows
  // the width (match 0), the height (match 1) or a blend between them, taken on a log scale so
  // that doubling one side and halving the other cancel out at 0.5.
  void ScaleWithScreenSize(Vector2 screen, Vector2 reference, float matchWidthOrHeight) {
    Size = screen;
    const float logWidth = std::log2(screen.X / reference.X);
    const float logHeight = std::log2(screen.Y / reference.Y);
    ScaleFactor = std::exp2(logWidth + (logHeight - logWidth) * matchWidthOrHeight);
  }
};

}  // namespace ui
