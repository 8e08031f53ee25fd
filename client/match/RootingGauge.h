#pragma once
// The looting pie under the viewed player (template "Prefabs/Game/RootingGauge", pooled): a fan
// of triangles around the centre, FillAmount of a full turn, rebuilt after a frame in which
// FillAmount changed.
#include <memory>
#include <optional>

#include "client/shell/PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class RootingGauge : public engine::Behaviour {
 public:
  static constexpr PathAttribute<RootingGauge> TemplatePath{"Prefabs/Game/RootingGauge"};
  static constexpr int32_t precision = 16;  // segments per full turn
  static constexpr float size = 1.65f;      // radius

  engine::Ref<render::MeshFilter> MeshFilter;  // authored
  float FillAmount = 0;                        // 0..1, set by the match controller

  const std::shared_ptr<render::Mesh>& GetMesh() const { return mesh; }

  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void rebuild();

  std::shared_ptr<render::Mesh> mesh;
  std::optional<float> previousFillAmount;
};

}  // namespace Krothals
