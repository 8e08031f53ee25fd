#include "MaterialTextureSequencer.h"

#include <cmath>

#include "platform/engine/App.h"

namespace Krothals {

void MaterialTextureSequencer::Start() {
  if (Textures.empty()) return;
  frame = 0;
  show();
}

void MaterialTextureSequencer::show() {
  render::Renderer* renderer = Renderer.Get();
  render::Material* material = renderer ? renderer->GetMaterial(0) : nullptr;
  if (frame < 0 || static_cast<size_t>(frame) >= Textures.size()) frame = 0;  // the list was shortened
  if (material) material->SetMainTexture(Textures[static_cast<size_t>(frame)]);
}

void MaterialTextureSequencer::Update() {
  if (Textures.empty()) return;
  if (!(Delay > 0)) {
    // No time per picture: the first one stays (stepping would never use the time up).
    frame = 0;
    time = 0;
    show();
    return;
  }
  time += static_cast<float>(GetApp().Time().DeltaTime());
  if (!std::isfinite(time)) time = 0;
  if (time >= Delay) {
    // Every whole Delay passed is one picture on; counted at once, so a long frame or a tiny Delay
    // costs no more than a short one.
    const double steps = std::floor(static_cast<double>(time) / Delay);
    const auto count = static_cast<int64_t>(Textures.size());
    const int64_t advance = static_cast<int64_t>(std::fmod(steps, static_cast<double>(count)));
    frame = static_cast<int32_t>((frame + advance) % count);
    time = static_cast<float>(static_cast<double>(time) - steps * Delay);
    if (time < 0 || time >= Delay) time = 0;  // rounding at the edge
  }
  show();
}

}  // namespace Krothals
