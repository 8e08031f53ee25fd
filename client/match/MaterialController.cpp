#include "MaterialController.h"

namespace Krothals {

void MaterialController::Initialize(engine::GameObject& root) {
  Restore();
  renderers.clear();
  materials.clear();
  defaultShaders.clear();
  for (render::Renderer* renderer : root.GetComponentsInChildren<render::Renderer>(true)) {
    renderers.emplace_back(renderer);
    std::shared_ptr<render::Material> material;
    if (renderer->GetMaterial()) material = renderer->SharedMaterials[0];
    defaultShaders.push_back(material ? material->GetShader() : nullptr);
    materials.push_back(std::move(material));
  }
}

void MaterialController::keepDefault(render::Material& material, std::string_view property, engine::Color colour) {
  defaultColors.try_emplace({&material, std::string(property)}, colour);
}

void MaterialController::SetColor(std::string_view property, engine::Color colour) {
  const auto latest = latestColors.find(property);
  if (latest != latestColors.end() && latest->second == colour) return;
  for (const std::shared_ptr<render::Material>& material : materials) {
    if (!material || !material->HasProperty(property)) continue;
    keepDefault(*material, property, colour);
    material->SetColor(property, colour);
  }
  if (latest != latestColors.end())
    latest->second = colour;
  else
    latestColors.emplace(std::string(property), colour);
}

void MaterialController::SetAlpha(std::string_view property, float alpha) {
  const auto latest = latestColors.find(property);
  if (latest != latestColors.end() && latest->second.A == alpha) return;
  for (const std::shared_ptr<render::Material>& material : materials) {
    if (!material || !material->HasProperty(property)) continue;
    engine::Color colour = material->GetColor(property);
    keepDefault(*material, property, colour);
    colour.A = alpha;
    material->SetColor(property, colour);
  }
}

void MaterialController::SetShader(std::shared_ptr<const render::Shader> shader) {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (!materials[i]) continue;
    const std::shared_ptr<const render::Shader>& wanted = shader ? shader : defaultShaders[i];
    if (materials[i]->GetShader() != wanted) materials[i]->SetShader(wanted);
  }
}

void MaterialController::Restore() {
  for (const auto& [key, colour] : defaultColors) key.first->SetColor(key.second, colour);
  for (size_t i = 0; i < materials.size(); ++i)
    if (materials[i]) materials[i]->SetShader(defaultShaders[i]);
  defaultColors.clear();
  latestColors.clear();
}

void MaterialController::SetRenderersEnabled(bool enabled) {
  for (const engine::Ref<render::Renderer>& renderer : renderers)
    if (render::Renderer* alive = renderer.Get()) alive->Enabled = enabled;
}

std::vector<render::Renderer*> MaterialController::Renderers() const {
  std::vector<render::Renderer*> alive;
  for (const engine::Ref<render::Renderer>& renderer : renderers)
    if (renderer.Get()) alive.push_back(renderer.Get());
  return alive;
}

}  // namespace Krothals
