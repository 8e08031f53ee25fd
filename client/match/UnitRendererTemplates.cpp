#include "UnitRendererTemplates.h"

#include <map>
#include <string>

#include "UnitRenderer.h"
#include "client/server/Utilities.h"
#include "platform/engine/App.h"
#include "platform/engine/Color.h"
#include "platform/render/Shader.h"

namespace Krothals {

void AddUnitRendererTemplates(engine::App& app) {
  app.Resources().AddTemplate(UnitRenderer::TemplatePath, UnitRenderer::BuildTemplate);
  // The models' own colour properties, so that a material keeps reading them after the switch.
  render::ShaderLibrary& shaders = render::ShaderLibrary::Of(app);
  if (!shaders.Find(Utilities::RimLightShaderName))
    shaders.Add(std::string(Utilities::RimLightShaderName),
                {{"_Color", engine::Color::White()}, {"_Flash", engine::Color::Black()}});
}

}  // namespace Krothals
