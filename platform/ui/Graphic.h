#pragma once
// The base of what a canvas draws (images, texts): a colour, and whether the graphic takes
// pointer input. A raycast target that is active and enabled catches the pointer over its
// RectTransform's rectangle, so whatever lies below it gets no input (Raycaster.h).
#include "Color.h"
#include "Rect.h"
#include "Vector2.h"
#include "platform/engine/Behaviour.h"

namespace ui {

class Graphic : public engine::Behaviour {
 public:
  const ui::Color& GetColor() const { return color_; }
  void SetColor(ui::Color color) { color_ = color; }

  bool RaycastTarget = true;

  // Whether a point inside the graphic's rectangle (`rect`, both in the canvas's units) takes the
  // pointer; all of it by default.
  virtual bool IsRaycastLocationValid(Vector2 /*point*/, const Rect& /*rect*/) const { return true; }

 protected:
  Graphic() = default;

 private:
  ui::Color color_ = ui::Color::White();
};

}  // namespace ui
