#pragma once
// The unit renderer's template ("Prefabs/UI/UnitRenderer") and the rim-light shader the rendered
// models are drawn with.
namespace engine {
class App;
}

namespace Krothals {

void AddUnitRendererTemplates(engine::App& app);

}  // namespace Krothals
