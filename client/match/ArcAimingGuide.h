#pragma once
// The fan of arc skills: `size` degrees of a unit disc centred on +z, faint at the centre and
// kEdgeAlpha on the rim, scaled to the aim distance. Walls do not cut it. The mesh is rebuilt only
// when the size changes.
#include <cstdint>
#include <memory>
#include <optional>

#include "AimingGuide.h"
#include "client/shell/PathAttribute.h"
#include "platform/engine/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class ArcAimingGuide : public AimingGuide {
 public:
  static constexpr PathAttribute<ArcAimingGuide> TemplatePath{"Prefabs/Game/ArcAimingGuide"};
  // Rim segments of a full turn.
  static constexpr int32_t kSegmentsPerTurn = 32;
  // Past this many segments (a size of over a thousand turns) the fan is left empty.
  static constexpr int32_t kMaxSegments = 1 << 15;

  // Authored: the fan's filter, on a child of the guide.
  engine::Ref<render::MeshFilter> MeshFilter;

  // Rebuilds the fan when `size` differs from the size it was built for; the fan gets local
  // position (0, AimingGuideHeight, 0), scale (distance, 1, distance) and the aim's world rotation.
  void Reposition(Sim::Frame& frame, float angle, float distance, float size) override;

  const std::shared_ptr<render::Mesh>& GeneratedMesh() const { return mesh; }
  std::optional<float> LatestSize() const { return latestSize; }

  // size / 360 x 32 rounded half away from zero; 0 for a size that is not finite, gives less than
  // one segment or more than kMaxSegments.
  static int32_t SegmentCount(float size);
  // Clears `mesh` and fills it with the fan of `size` degrees: the centre, then the n + 1 rim
  // vertices from the left edge to the right, n triangles. Empty for 0 segments.
  static void BuildMesh(render::Mesh& mesh, float size);
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<render::Mesh> mesh;
  std::optional<float> latestSize;
};

}  // namespace Krothals
