#pragma once
// The mesh a graphic gives the window to draw: vertices (position in the graphic's local canvas
// units, colour, texture coordinates) and triangles of three vertex indices each.
#include <cstdint>
#include <vector>

#include "Color.h"
#include "Vector2.h"

namespace ui {

struct UIVertex {
  Vector2 Position;
  ui::Color Color;
  Vector2 UV;
  bool operator==(const UIVertex&) const = default;
};

class VertexHelper {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int32_t CurrentVertCount() const { return static_cast<int32_t>(vertices_.size()); }
  int32_t CurrentIndexCount() const { return static_cast<int32_t>(indices_.size()); }
  void AddVert(Vector2 position, ui::Color color, Vector2 uv) { vertices_.push_back({position, color, uv}); }
  // Refused (false) unless all three name vertices added so far.
  bool AddTriangle(int32_t a, int32_t b, int32_t c) {
    const int32_t n = CurrentVertCount();
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return false;
    indices_.insert(indices_.end(), {a, b, c});
    return true;
  }
  // An axis-aligned quad: vertices (min, min), (min, max), (max, max), (max, min) with the matching
  // corners of the UV rectangle, triangles (0, 1, 2) and (2, 3, 0) of them.
  void AddQuad(Vector2 min, Vector2 max, ui::Color color, Vector2 uvMin, Vector2 uvMax) {
    const int32_t first = CurrentVertCount();
    AddVert({min.X, min.Y}, color, {uvMin.X, uvMin.Y});
    AddVert({min.X, max.Y}, color, {uvMin.X, uvMax.Y});
    AddVert({max.X, max.Y}, color, {uvMax.X, uvMax.Y});
    AddVert({max.X, min.Y}, color, {uvMax.X, uvMin.Y});
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first + 2, first + 3, first);
  }

  const std::vector<UIVertex>& Vertices() const { return vertices_; }
  const std::vector<int32_t>& Indices() const { return indices_; }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int32_t> indices_;
};

}  // namespace ui
