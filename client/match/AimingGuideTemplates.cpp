#include "AimingGuideTemplates.h"

#include <map>
#include <memory>
#include <string>

#include "ArcAimingGuide.h"
#include "CurveAimingGuide.h"
#include "LineAimingGuide.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace Krothals {

void AddAimingGuideTemplates(engine::Resources& resources) {
  resources.AddTemplate(LineAimingGuide::TemplatePath.Path, LineAimingGuide::BuildTemplate);
  resources.AddTemplate(ArcAimingGuide::TemplatePath.Path, ArcAimingGuide::BuildTemplate);
  resources.AddTemplate(CurveAimingGuide::TemplatePath.Path, CurveAimingGuide::BuildTemplate);
}

render::MeshFilter* AddAimingGuidePart(engine::GameObject& root, const char* name) {
  engine::App& app = root.GetApp();
  render::ShaderLibrary& shaders = render::ShaderLibrary::Of(app);
  std::shared_ptr<const render::Shader> shader = shaders.Find(kAimingGuideShader);
  if (!shader) shader = shaders.Add(kAimingGuideShader, {{"_Color", engine::Color::White()}});
  engine::GameObject& part = *app.CreateObject(name, &root);
  auto* filter = part.AddComponent<render::MeshFilter>();
  auto* renderer = part.AddComponent<render::MeshRenderer>();
  renderer->SharedMaterials.push_back(std::make_shared<render::Material>(shader, "AimingGuide"));
  return filter;
}

}  // namespace Krothals
