#pragma once
// The straight band of line skills: a unit quad from the player (z 0, transparent) to the far end
// (z 1, alpha kEdgeAlpha), scaled to the marker's width and to the aim distance cut short at the
// first high obstacle.
#include <memory>

#include "AimingGuide.h"
#include "client/shell/PathAttribute.h"
#include "platform/engine/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class LineAimingGuide : public AimingGuide {
 public:
  static constexpr PathAttribute<LineAimingGuide> TemplatePath{"Prefabs/Game/LineAimingGuide"};

  // Authored: the band's filter, on a child of the guide.
  engine::Ref<render::MeshFilter> MeshFilter;

  // The band gets local position (0, AimingGuideHeight, 0), scale (MeterBaseAsFloat x size, 1,
  // ray distance) and the aim's world rotation.
  void Reposition(Sim::Frame& frame, float angle, float distance, float size) override;

  const std::shared_ptr<render::Mesh>& GeneratedMesh() const { return mesh; }
  // The quad, alone: 4 vertices, 2 triangles.
  static void BuildMesh(render::Mesh& mesh);
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<render::Mesh> mesh;
};

}  // namespace Krothals
