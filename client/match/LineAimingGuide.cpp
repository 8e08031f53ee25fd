#include "LineAimingGuide.h"

#include <vector>

#include "AimingGuideTemplates.h"
#include "client/server/Constants.h"
#include "platform/engine/GameObject.h"
#include "simulation/specs/Consts.h"

namespace Krothals {

void LineAimingGuide::BuildMesh(render::Mesh& mesh) {
  mesh.Clear();
  mesh.SetVertices({{-0.5f, 0, 1}, {0.5f, 0, 1}, {-0.5f, 0, 0}, {0.5f, 0, 0}});
  mesh.SetColors({{1, 1, 1, kEdgeAlpha}, {1, 1, 1, kEdgeAlpha}, {1, 1, 1, 0}, {1, 1, 1, 0}});
  mesh.SetTriangles({0, 1, 2, 1, 3, 2});
  mesh.RecalculateBounds();
}

void LineAimingGuide::Awake() {
  AimingGuide::Awake();
  mesh = std::make_shared<render::Mesh>();
  mesh->Name = "LineAimingGuide";
  BuildMesh(*mesh);
  if (render::MeshFilter* filter = MeshFilter.Get()) filter->Mesh = mesh;
}

void LineAimingGuide::Reposition(Sim::Frame& frame, float angle, float distance, float size) {
  const float d = GetRayDistance(frame, angle, distance);
  if (render::MeshFilter* filter = MeshFilter.Get())
    Place(filter->GetGameObject(), {0, Constants::AimingGuideHeight, 0}, {Sim::Consts::MeterBaseAsFloat * size, 1, d},
          angle);
}

void LineAimingGuide::OnDestroy() {
  if (render::MeshFilter* filter = MeshFilter.Get(); filter && filter->Mesh == mesh) filter->Mesh.reset();
  mesh.reset();
}

void LineAimingGuide::BuildTemplate(engine::GameObject& root) {
  render::MeshFilter* filter = AddAimingGuidePart(root, "Line");
  root.AddComponent<LineAimingGuide>()->MeshFilter = filter;
}

}  // namespace Krothals
