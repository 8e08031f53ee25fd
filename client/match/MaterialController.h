#pragma once
// A per-object store of material overrides: colours and shaders set on every renderer's own
// material under an object, with the first value each (material, property) pair had kept so that
// Restore can write it back.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace Krothals {

class MaterialController : public engine::Behaviour {
 public:
  // Restore, then takes every renderer under `root` (inactive ones included), each renderer's own
  // material and each material's shader.
  void Initialize(engine::GameObject& root);
  // Nothing when the last colour set for `property` is this one; otherwise every material with the
  // property gets it (a pair touched for the first time keeps this colour as its default).
  void SetColor(std::string_view property, engine::Color colour);
  // Nothing when the last colour set for `property` has this alpha; otherwise every material with
  // the property keeps its colour with the alpha replaced (a pair touched for the first time keeps
  // its current colour as its default). The last colours are left as they are.
  void SetAlpha(std::string_view property, float alpha);
  // Every material gets `shader`, or its own shader of Initialize for none.
  void SetShader(std::shared_ptr<const render::Shader> shader);
  // Writes every kept default colour back, gives every material its own shader and forgets both.
  void Restore();
  // Enables or disables every renderer taken at Initialize.
  void SetRenderersEnabled(bool enabled);

  // The renderers taken at Initialize that still exist.
  std::vector<render::Renderer*> Renderers() const;
  int32_t MaterialCount() const { return static_cast<int32_t>(materials.size()); }
  const std::map<std::string, engine::Color, std::less<>>& LatestColors() const { return latestColors; }

 private:
  void keepDefault(render::Material& material, std::string_view property, engine::Color colour);

  // The materials are held so that Restore never writes to one that its renderer has dropped.
  std::vector<engine::Ref<render::Renderer>> renderers;
  std::vector<std::shared_ptr<render::Material>> materials;
  std::vector<std::shared_ptr<const render::Shader>> defaultShaders;
  std::map<std::string, engine::Color, std::less<>> latestColors;
  std::map<std::pair<render::Material*, std::string>, engine::Color> defaultColors;
};

}  // namespace Krothals
