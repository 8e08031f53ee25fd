#include "SocialResources.h"

#include <memory>
#include <string>

#include "Emoticon.h"
#include "KillLogItem.h"
#include "platform/engine/Sprite.h"
#include "simulation/content/EnumNames.h"

namespace Krothals {

namespace {

void AddSprite(engine::Resources& resources, const std::string& path, int32_t width, int32_t height) {
  resources.AddLoader(path, [width, height] { return std::make_shared<engine::Sprite>(width, height); });
}

template <class E>
void AddUnitIcons(engine::Resources& resources) {
  for (const auto& member : Sim::Content::EnumMembers<E>()) AddSprite(resources, "Sprites/UnitIcon/" + std::string(member.Name), 64, 64);
}

}  // namespace

void AddSocialResources(engine::Resources& resources) {
  resources.AddTemplate(KillLogItem::TemplatePath.Path, KillLogItem::BuildTemplate);
  for (const char* icon : {"Sprites/Icon/DangerZone", "Sprites/Icon/Train", "Sprites/Icon/NPC", "Sprites/Icon/NPCBoss"})
    AddSprite(resources, icon, 64, 64);
  AddUnitIcons<Sim::RobotType>(resources);
  AddUnitIcons<Sim::PilotType>(resources);

  resources.AddTemplate(Emoticon::TemplatePath.Path, Emoticon::BuildTemplate);
  for (int32_t i = 0; i < Emoticon::kFaceCount; ++i) AddSprite(resources, Emoticon::kSpritePath + std::to_string(i), 72, 72);
  AddSprite(resources, "Sprites/Emoticon/Bubble", 96, 96);
  AddSprite(resources, "Sprites/Emoticon/Button", 120, 120);
  AddSprite(resources, "Sprites/Emoticon/Background", 100, 100);
  AddSprite(resources, "Sprites/Emoticon/BackgroundSelected", 100, 100);
}

}  // namespace Krothals
