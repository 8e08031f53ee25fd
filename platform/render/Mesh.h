#pragma once
// A procedural mesh: vertices, triangles (three vertex indices each) and per-vertex colours.
// Changes counts every change of the geometry, so a test sees whether a mesh was rebuilt.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

namespace render {

struct Bounds {
  engine::Vector3 Center;
  engine::Vector3 Size;
  constexpr bool operator==(const Bounds&) const = default;
};

class Mesh {
 public:
  std::string Name;
  // A hint for the window that the mesh is rebuilt often.
  bool Dynamic = false;
  void MarkDynamic() { Dynamic = true; }

  const std::vector<engine::Vector3>& Vertices() const { return vertices_; }
  const std::vector<int32_t>& Triangles() const { return triangles_; }
  const std::vector<engine::Color>& Colors() const { return colors_; }
  // Refused (an error is logged) while the triangles point past the new vertices.
  bool SetVertices(std::vector<engine::Vector3> vertices);
  // Refused (an error is logged) unless the count is a multiple of 3 and every index names a vertex.
  bool SetTriangles(std::vector<int32_t> triangles);
  // Empty, or one per vertex; refused (an error is logged) otherwise.
  bool SetColors(std::vector<engine::Color> colors);
  // No vertices, triangles or colours.
  void Clear();

  void RecalculateBounds();
  const render::Bounds& Bounds() const { return bounds_; }
  int32_t Changes() const { return changes_; }

 private:
  std::vector<engine::Vector3> vertices_;
  std::vector<int32_t> triangles_;
  std::vector<engine::Color> colors_;
  render::Bounds bounds_;
  int32_t changes_ = 0;
};

}  // namespace render
