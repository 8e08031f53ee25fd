#include "Graphic.h"

#include "RectTransform.h"
#include "platform/engine/GameObject.h"

namespace ui {

Rect Graphic::GetPixelAdjustedRect() const {
  const auto* rect = GetComponent<RectTransform>();
  return rect ? rect->LocalRect() : Rect{};
}

const VertexHelper& Graphic::Mesh() {
  const Rect rect = GetPixelAdjustedRect();
  if (dirty_ || !(rect == builtRect_) || !(color_ == builtColor_)) {
    mesh_.Clear();
    OnPopulateMesh(mesh_);
    dirty_ = false;
    builtRect_ = rect;
    builtColor_ = color_;
    ++builds_;
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  vh.AddQuad(r.Min(), r.Max(), color_, {0, 0}, {1, 1});
}

}  // namespace ui
