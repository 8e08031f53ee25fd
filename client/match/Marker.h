#pragma once
// The ground marker under a character (template "Prefabs/Game/Marker", pooled): the robot and
// pilot power badges and the shadow.
#include <cstdint>
#include <memory>
#include <vector>

#include "client/shell/PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Renderer.h"

namespace Krothals {

class Marker : public engine::Behaviour {
 public:
  static constexpr PathAttribute<Marker> TemplatePath{"Prefabs/Game/Marker"};

  // Authored; the sprite lists by level - 1.
  engine::Ref<render::SpriteRenderer> RobotPowerMarker;
  engine::Ref<render::SpriteRenderer> PilotPowerMarker;
  engine::Ref<render::SpriteRenderer> Shadow;
  std::vector<std::shared_ptr<const engine::Sprite>> RobotPowerSprites;
  std::vector<std::shared_ptr<const engine::Sprite>> PilotPowerSprites;

  // A badge is hidden below level 1, and shows no sprite for a level beyond its list (logged once).
  void SetPowerMarker(int32_t robotLevel, int32_t pilotLevel);
  // Both badges and the shadow get the colour (1, 1, 1, value).
  void SetAlpha(float value);

  // The authored template: three sprite renderers and the badge sprites of levels 1 to 4 from
  // these paths + level.
  static constexpr const char* kRobotPowerSpritePath = "Sprites/Game/Marker_RobotPower";
  static constexpr const char* kPilotPowerSpritePath = "Sprites/Game/Marker_PilotPower";
  static void BuildTemplate(engine::GameObject& root);

 private:
  void setBadge(render::SpriteRenderer* badge, const std::vector<std::shared_ptr<const engine::Sprite>>& sprites,
                int32_t level, bool& warned, const char* what);

  bool warnedRobot = false;
  bool warnedPilot = false;
};

}  // namespace Krothals
