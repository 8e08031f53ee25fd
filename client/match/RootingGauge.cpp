#include "RootingGauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "client/server/Constants.h"
#include "platform/engine/GameObject.h"

namespace Krothals {

void RootingGauge::Awake() {
  mesh = std::make_shared<render::Mesh>();
  mesh->Name = "RootingGauge";
  mesh->MarkDynamic();
  if (render::MeshFilter* filter = MeshFilter.Get()) filter->Mesh = mesh;
}

void RootingGauge::LateUpdate() {
  if (previousFillAmount && *previousFillAmount == FillAmount) return;
  rebuild();
  previousFillAmount = FillAmount;
}

void RootingGauge::rebuild() {
  if (!mesh) return;
  mesh->Clear();
  if (!(FillAmount > 0)) return;
  const engine::Color centre{0, 0.6f, 0.785f, 0};
  const engine::Color rim{0, 0.6f, 0.785f, 1};
  std::vector<engine::Vector3> vertices{{0, 0, 0}};
  std::vector<engine::Color> colours{centre};
  std::vector<int32_t> triangles;
  for (int32_t i = 0; i <= precision; ++i) {
    const float share = std::min(static_cast<float>(i) / precision, FillAmount);
    const float angle = share * 2 * std::numbers::pi_v<float>;
    vertices.push_back({size * std::cos(angle), Constants::RootingGaugeHeight, size * std::sin(angle)});
    colours.push_back(rim);
    const int32_t last = static_cast<int32_t>(vertices.size()) - 1;
    if (last >= 2) triangles.insert(triangles.end(), {0, last, last - 1});
    if (static_cast<float>(i) / precision > FillAmount) break;
  }
  mesh->SetVertices(std::move(vertices));
  mesh->SetColors(std::move(colours));
  mesh->SetTriangles(std::move(triangles));
  mesh->RecalculateBounds();
}

void RootingGauge::OnDestroy() {
  if (render::MeshFilter* filter = MeshFilter.Get(); filter && filter->Mesh == mesh) filter->Mesh.reset();
  mesh.reset();
}

void RootingGauge::BuildTemplate(engine::GameObject& root) {
  auto* filter = root.AddComponent<render::MeshFilter>();
  root.AddComponent<render::MeshRenderer>();
  root.AddComponent<RootingGauge>()->MeshFilter = filter;
}

}  // namespace Krothals
