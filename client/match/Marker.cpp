#include "Marker.h"

#include <fmt/format.h>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Krothals {

void Marker::setBadge(render::SpriteRenderer* badge, const std::vector<std::shared_ptr<const engine::Sprite>>& sprites,
                      int32_t level, bool& warned, const char* what) {
  if (!badge) return;
  if (level < 1) {
    badge->GetGameObject().SetActive(false);
    return;
  }
  badge->GetGameObject().SetActive(true);
  if (static_cast<size_t>(level) > sprites.size()) {
    badge->Sprite.reset();
    if (!warned) engine::Log::Warning(fmt::format("Marker: no {} badge sprite for level {}", what, level));
    warned = true;
    return;
  }
  badge->Sprite = sprites[static_cast<size_t>(level - 1)];
}

void Marker::SetPowerMarker(int32_t robotLevel, int32_t pilotLevel) {
  setBadge(RobotPowerMarker.Get(), RobotPowerSprites, robotLevel, warnedRobot, "robot power");
  setBadge(PilotPowerMarker.Get(), PilotPowerSprites, pilotLevel, warnedPilot, "pilot power");
}

void Marker::SetAlpha(float value) {
  for (render::SpriteRenderer* r : {RobotPowerMarker.Get(), PilotPowerMarker.Get(), Shadow.Get()}) {
    if (r) r->Color = engine::Color{1, 1, 1, value};
  }
}

void Marker::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  auto* marker = root.AddComponent<Marker>();
  auto make = [&](const char* name) { return app.CreateObject(name, &root)->AddComponent<render::SpriteRenderer>(); };
  marker->RobotPowerMarker = make("RobotPowerMarker");
  marker->PilotPowerMarker = make("PilotPowerMarker");
  marker->Shadow = make("Shadow");
  for (int32_t level = 1; level <= 4; ++level) {
    marker->RobotPowerSprites.push_back(app.Resources().Load<engine::Sprite>(fmt::format("{}{}", kRobotPowerSpritePath, level)));
    marker->PilotPowerSprites.push_back(app.Resources().Load<engine::Sprite>(fmt::format("{}{}", kPilotPowerSpritePath, level)));
  }
}

}  // namespace Krothals
