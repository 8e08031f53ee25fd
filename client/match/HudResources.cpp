#include "HudResources.h"

#include <fmt/format.h>

#include <memory>

#include "DamageText.h"
#include "Marker.h"
#include "NoHaveItemButton.h"
#include "OverHeadUI.h"
#include "RootingGauge.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Sprite.h"

namespace Krothals {

namespace {

void AddSprite(engine::Resources& resources, const std::string& path, int32_t width, int32_t height) {
  resources.AddLoader(path, [width, height] { return std::make_shared<engine::Sprite>(width, height); });
}

}  // namespace

void AddHudResources(engine::Resources& resources) {
  resources.AddTemplate(OverHeadUI::TemplatePath.Path, OverHeadUI::BuildTemplate);
  resources.AddTemplate(Marker::TemplatePath.Path, Marker::BuildTemplate);
  resources.AddTemplate(DamageText::TemplatePath.Path, DamageText::BuildTemplate);
  resources.AddTemplate(RootingGauge::TemplatePath.Path, RootingGauge::BuildTemplate);
  for (int32_t level = 1; level <= 4; ++level) {
    AddSprite(resources, fmt::format("{}{}", Marker::kRobotPowerSpritePath, level), 64, 64);
    AddSprite(resources, fmt::format("{}{}", Marker::kPilotPowerSpritePath, level), 64, 64);
  }
  for (int32_t level = 0; level < OverHeadUI::kShieldSpriteCount; ++level) {
    AddSprite(resources, fmt::format("{}{}", OverHeadUI::kShieldSpritePath, level), 40, 40);
    AddSprite(resources, fmt::format("{}{}", OverHeadUI::kShieldIconSpritePath, level), 24, 24);
  }
  AddSprite(resources, OverHeadUI::kTickSpritePath, 4, 12);
  AddSprite(resources, OverHeadUI::kRobotPowerNoticePath, 48, 48);
  AddSprite(resources, OverHeadUI::kPilotPowerNoticePath, 48, 48);
  resources.AddLoader(NoHaveItemButton::kSoundPath, [] { return std::make_shared<engine::AudioClip>(0.5); });
}

}  // namespace Krothals
