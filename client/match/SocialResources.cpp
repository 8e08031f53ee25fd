#include "SocialResources.h"

#include <memory>
#include <string>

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
}

}  // namespace Krothals
