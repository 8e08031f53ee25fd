#include "CurveAimingGuide.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "AimingGuideTemplates.h"
#include "client/server/Constants.h"
#include "platform/engine/GameObject.h"
#include "simulation/specs/Consts.h"

namespace Krothals {

void CurveAimingGuide::BuildCircleMesh(render::Mesh& mesh) {
  mesh.Clear();
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Color> colours;
  std::vector<int32_t> triangles;
  for (int32_t k = 0; k < kRingSteps; ++k) {
    const float phi = static_cast<float>(k) * 2 * std::numbers::pi_v<float> / kRingSteps;
    const float c = std::cos(phi);
    const float s = std::sin(phi);
    vertices.push_back({c, 0, s});
    colours.push_back({1, 1, 1, kEdgeAlpha});
    vertices.push_back({0.5f * c, 0, 0.5f * s});
    colours.push_back({1, 1, 1, 0});
    const int32_t p = k == 0 ? kRingSteps - 1 : k - 1;
    triangles.insert(triangles.end(), {2 * k, 2 * p, 2 * p + 1, 2 * k, 2 * p + 1, 2 * k + 1});
  }
  mesh.SetVertices(std::move(vertices));
  mesh.SetColors(std::move(colours));
  mesh.SetTriangles(std::move(triangles));
  mesh.RecalculateBounds();
}

void CurveAimingGuide::BuildCurveMesh(render::Mesh& mesh, float distance, float flightTime) {
  mesh.Clear();
  const float T = flightTime;
  if (!std::isfinite(distance) || !std::isfinite(T) || !(T > 0)) {
    mesh.RecalculateBounds();
    return;
  }
  // The lobbed projectile's height: 1 at launch, 0 again after T, with a gravity term of 16.
  const float u = (16 * T * T - 1) / T;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Color> colours;
  for (int32_t i = 0; i < kPathSteps; ++i) {
    const float l = static_cast<float>(i) / (kPathSteps - 1);
    const float t = l * T;
    const float y = 1 + u * t - 16 * t * t;
    // A flight long enough to overflow the heights leaves the path empty rather than NaN.
    if (!std::isfinite(y)) {
      mesh.RecalculateBounds();
      return;
    }
    const float alpha = kEdgeAlpha * (1 - std::abs(1 - 2 * l));
    vertices.push_back({-0.5f, y, l * distance});
    vertices.push_back({0.5f, y, l * distance});
    colours.insert(colours.end(), 2, {1, 1, 1, alpha});
  }
  std::vector<int32_t> triangles;
  for (int32_t j = 0; j < kPathSteps - 1; ++j) {
    const int32_t c = 2 * j;
    triangles.insert(triangles.end(), {c + 2, c + 1, c, c + 2, c + 3, c + 1});
  }
  mesh.SetVertices(std::move(vertices));
  mesh.SetColors(std::move(colours));
  mesh.SetTriangles(std::move(triangles));
  mesh.RecalculateBounds();
}

float CurveAimingGuide::FlightTime(float distance) const {
  switch (ProjectileType) {
    case Sim::ProjectileType::CurveBySpeed:
      return distance / (ProjectileSpeed * Sim::Consts::MeterBaseAsFloat);
    case Sim::ProjectileType::CurveByLifeTime:
      return ProjectileLifetime;
    default:
      return 1;
  }
}

void CurveAimingGuide::Awake() {
  AimingGuide::Awake();
  circleMesh = std::make_shared<render::Mesh>();
  circleMesh->Name = "CurveAimingGuide Circle";
  BuildCircleMesh(*circleMesh);
  if (render::MeshFilter* filter = CircleMeshFilter.Get()) filter->Mesh = circleMesh;
  curveMesh = std::make_shared<render::Mesh>();
  curveMesh->Name = "CurveAimingGuide Curve";
  curveMesh->MarkDynamic();
  if (render::MeshFilter* filter = CurveMeshFilter.Get()) filter->Mesh = curveMesh;
}

void CurveAimingGuide::Reposition(Sim::Frame& frame, float angle, float distance, float size) {
  const float d = GetRayDistance(frame, angle, distance);
  if (curveMesh) BuildCurveMesh(*curveMesh, d, FlightTime(d));
  if (render::MeshFilter* filter = CurveMeshFilter.Get())
    Place(filter->GetGameObject(), {0, Constants::AimingGuideHeight, 0}, {1, 1, 1}, angle);
  if (render::MeshFilter* filter = CircleMeshFilter.Get()) {
    const float scale = Sim::Consts::MeterBaseAsFloat * size;
    engine::GameObject& ring = filter->GetGameObject();
    ring.SetLocalPosition({d * std::sin(angle), Constants::AimingGuideHeight, d * std::cos(angle)});
    ring.SetLocalScale({scale, 1, scale});
  }
}

void CurveAimingGuide::OnDestroy() {
  if (render::MeshFilter* filter = CurveMeshFilter.Get(); filter && filter->Mesh == curveMesh) filter->Mesh.reset();
  if (render::MeshFilter* filter = CircleMeshFilter.Get(); filter && filter->Mesh == circleMesh) filter->Mesh.reset();
  curveMesh.reset();
  circleMesh.reset();
}

void CurveAimingGuide::BuildTemplate(engine::GameObject& root) {
  render::MeshFilter* curve = AddAimingGuidePart(root, "Curve");
  render::MeshFilter* circle = AddAimingGuidePart(root, "Circle");
  auto* guide = root.AddComponent<CurveAimingGuide>();
  guide->CurveMeshFilter = curve;
  guide->CircleMeshFilter = circle;
}

}  // namespace Krothals
