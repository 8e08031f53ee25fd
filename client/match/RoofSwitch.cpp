#include "RoofSwitch.h"

#include <algorithm>

#include "IngameController.h"
#include "platform/engine/App.h"
#include "platform/simkit/Runner.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"

namespace Krothals {

void RoofSwitch::Start() {
  materials.clear();
  for (const auto& object : HideObjects) {
    engine::GameObject* o = object.Get();
    if (!o) continue;
    for (render::MeshRenderer* renderer : o->GetComponentsInChildren<render::MeshRenderer>(true)) {
      if (renderer->GetMaterial(0)) materials.emplace_back(renderer);
    }
  }
}

float RoofSwitch::targetAlpha() const {
  const IngameController* controller = IngameController::Instance();
  simkit::Runner* runner = simkit::Runner::Default();
  if (!controller || !runner || runner->Stopped()) return 1;
  auto& frame = static_cast<Sim::Frame&>(runner->PredictedFrame());
  const auto* character = frame.TryGet<Sim::Character>(controller->CurrentReference());
  return character && character->BuildingIndex == Index ? 0.0f : 1.0f;
}

void RoofSwitch::Update() {
  const float target = targetAlpha();
  const float step = kAlphaPerSecond * static_cast<float>(GetApp().Time().DeltaTime());
  const float before = currentAlpha;
  currentAlpha = target > currentAlpha ? std::min(target, currentAlpha + step) : std::max(target, currentAlpha - step);
  if (currentAlpha == before) return;
  for (const auto& renderer : materials) {
    render::Material* material = renderer ? renderer->GetMaterial(0) : nullptr;
    if (!material) continue;
    engine::Color color = material->GetMainColor();
    color.A = currentAlpha;
    material->SetMainColor(color);
  }
}

}  // namespace Krothals
