/*
 * Keeps vertices, triangles and colours consistent with each other: a setter checks the new array
 * against those already held and leaves the mesh as it was when it refuses. Vertices therefore go
 * in before the triangles and colours that refer to them. The bounds stay as last computed until
 * RecalculateBounds runs.
 */
#include "Mesh.h"

#include <algorithm>

#include <fmt/core.h>

#include "platform/engine/Log.h"

namespace render {

bool Mesh::SetVertices(std::vector<engine::Vector3> vertices) {
  // Only the upper end needs a check, since SetTriangles lets no negative index in. To shrink
  // below a used index, call Clear or set empty triangles first.
  for (int32_t index : triangles_) {
    if (index >= static_cast<int32_t>(vertices.size())) {
      engine::Log::Error(fmt::format("Mesh \"{}\": the triangles name vertex {} of {}", Name, index, vertices.size()));
      return false;
    }
  }
  vertices_ = std::move(vertices);
  // 4 colours stay with 4 new vertices but are dropped for 6.
  if (!colors_.empty() && colors_.size() != vertices_.size()) colors_.clear();
  ++changes_;
  return true;
}

bool Mesh::SetTriangles(std::vector<int32_t> triangles) {
  if (triangles.size() % 3 != 0) {
    engine::Log::Error(fmt::format("Mesh \"{}\": {} triangle indices is not a multiple of 3", Name, triangles.size()));
    return false;
  }
  for (int32_t index : triangles) {
    if (index < 0 || index >= static_cast<int32_t>(vertices_.size())) {
      engine::Log::Error(fmt::format("Mesh \"{}\": triangle index {} is outside the {} vertices", Name, index, vertices_.size()));
      return false;
    }
  }
  triangles_ = std::move(triangles);
  ++changes_;
  return true;
}

bool Mesh::SetColors(std::vector<engine::Color> colors) {
  if (!colors.empty() && colors.size() != vertices_.size()) {
    engine::Log::Error(fmt::format("Mesh \"{}\": {} colours for {} vertices", Name, colors.size(), vertices_.size()));
    return false;
  }
  colors_ = std::move(colors);
  ++changes_;
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  colors_.clear();
  ++changes_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a vertex rather than from zero keeps the origin out of the bounds of a mesh that
  // lies away from it.
  engine::Vector3 low = vertices_[0];
  engine::Vector3 high = vertices_[0];
  for (const engine::Vector3& v : vertices_) {
    low = {std::min(low.X, v.X), std::min(low.Y, v.Y), std::min(low.Z, v.Z)};
    high = {std::max(high.X, v.X), std::max(high.Y, v.Y), std::max(high.Z, v.Z)};
  }
  // Corners (0,0,0) and (2,4,0) give centre (1,2,0) and size (2,4,0).
  bounds_ = {(low + high) * 0.5f, high - low};
}

}  // namespace render
