#include "ArcAimingGuide.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "AimingGuideTemplates.h"
#include "client/server/Constants.h"
#include "platform/engine/GameObject.h"

namespace Krothals {

int32_t ArcAimingGuide::SegmentCount(float size) {
  // std::round takes halves away from zero; the range check comes before the cast.
  const double n = std::round(static_cast<double>(size) / 360.0 * kSegmentsPerTurn);
  if (!(n >= 1 && n <= kMaxSegments)) return 0;
  return static_cast<int32_t>(n);
}

void ArcAimingGuide::BuildMesh(render::Mesh& mesh, float size) {
  mesh.Clear();
  const int32_t n = SegmentCount(size);
  if (n == 0) {
    mesh.RecalculateBounds();
    return;
  }
  const float span = size * std::numbers::pi_v<float> / 180;
  const float first = span / 2 - std::numbers::pi_v<float> / 2;
  std::vector<engine::Vector3> vertices{{0, 0, 0}};
  std::vector<engine::Color> colours{{1, 1, 1, kEdgeAlpha / 3}};
  vertices.reserve(static_cast<size_t>(n) + 2);
  colours.reserve(static_cast<size_t>(n) + 2);
  for (int32_t i = 0; i <= n; ++i) {
    const float theta = span / static_cast<float>(n) * static_cast<float>(i) - first;
    vertices.push_back({std::cos(theta), 0, std::sin(theta)});
    colours.push_back({1, 1, 1, kEdgeAlpha});
  }
  std::vector<int32_t> triangles;
  triangles.reserve(static_cast<size_t>(n) * 3);
  for (int32_t j = 1; j <= n; ++j) triangles.insert(triangles.end(), {0, j + 1, j});
  mesh.SetVertices(std::move(vertices));
  mesh.SetColors(std::move(colours));
  mesh.SetTriangles(std::move(triangles));
  mesh.RecalculateBounds();
}

void ArcAimingGuide::Awake() {
  AimingGuide::Awake();
  mesh = std::make_shared<render::Mesh>();
  mesh->Name = "ArcAimingGuide";
  mesh->MarkDynamic();
  if (render::MeshFilter* filter = MeshFilter.Get()) filter->Mesh = mesh;
}

void ArcAimingGuide::Reposition(Sim::Frame& frame, float angle, float distance, float size) {
  (void)frame;
  if (mesh && (!latestSize || *latestSize != size)) {
    BuildMesh(*mesh, size);
    latestSize = size;
  }
  if (render::MeshFilter* filter = MeshFilter.Get())
    Place(filter->GetGameObject(), {0, Constants::AimingGuideHeight, 0}, {distance, 1, distance}, angle);
}

void ArcAimingGuide::OnDestroy() {
  if (render::MeshFilter* filter = MeshFilter.Get(); filter && filter->Mesh == mesh) filter->Mesh.reset();
  mesh.reset();
}

void ArcAimingGuide::BuildTemplate(engine::GameObject& root) {
  render::MeshFilter* filter = AddAimingGuidePart(root, "Arc");
  root.AddComponent<ArcAimingGuide>()->MeshFilter = filter;
}

}  // namespace Krothals
