#pragma once
// The base of what a canvas draws (images, texts): a colour, whether the graphic takes pointer
// input, and the mesh a window draws for it. A raycast target that is active and enabled catches
// the pointer over its RectTransform's rectangle, so whatever lies below it gets no input
// (Raycaster.h).
//
// The mesh is built by OnPopulateMesh, the hook a graphic overrides to draw something other than
// one quad over its rectangle. It is built on the first read (Mesh) and again after
// SetVerticesDirty, or when the rectangle or the colour has changed since the last build.
#include <cstdint>

#include "Color.h"
#include "Rect.h"
#include "Vector2.h"
#include "VertexHelper.h"
#include "platform/engine/Behaviour.h"

namespace ui {

// A component that narrows where the graphics on its object and below it take the pointer (a round
// touch area over a square rectangle). The raycaster asks every active filter at and above a
// graphic that would be hit; one that answers false lets the point through to what lies below.
// `point` and `rect` (the filter's own object's rectangle) are in the canvas's units.
class IRaycastFilter {
 public:
  virtual ~IRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 point, const Rect& rect) const = 0;
};

class Graphic : public engine::Behaviour {
 public:
  const ui::Color& GetColor() const { return color_; }
  void SetColor(ui::Color color) {
    if (!(color == color_)) SetVerticesDirty();
    color_ = color;
  }

  bool RaycastTarget = true;

  // The rectangle the mesh covers: the RectTransform's local rectangle (an empty one without it).
  Rect GetPixelAdjustedRect() const;
  void SetVerticesDirty() { dirty_ = true; }
  const VertexHelper& Mesh();
  // How many times the mesh was built.
  int32_t MeshBuilds() const { return builds_; }
  // Whether a point inside the graphic's rectangle (`rect`, both in the canvas's units) takes the
  // pointer; all of it by default.
  virtual bool IsRaycastLocationValid(Vector2 /*point*/, const Rect& /*rect*/) const { return true; }

 protected:
  Graphic() = default;
  // Fills `vh` (empty when called). The default: one quad over GetPixelAdjustedRect in the
  // colour, UV (0, 0) to (1, 1).
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  ui::Color color_ = ui::Color::White();
  VertexHelper mesh_;
  bool dirty_ = true;
  Rect builtRect_;
  ui::Color builtColor_;
  int32_t builds_ = 0;
};

}  // namespace ui
