#pragma once
// The scene's icons and thumbnails, handed out by id: box pictures by grade, reward pictures by
// item id, currency icons, unit thumbnails by model name, and sprites of the common folder by
// name. The lists are set on the authored scene object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/server/tables/CurrecyType.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Material.h"

namespace Krothals {

class SpriteContainer final : public SceneInstanceBehaviour<SpriteContainer> {
 public:
  using SpritePtr = std::shared_ptr<const engine::Sprite>;

  struct UnitThumnail {
    std::string Name;  // a unit's model name
    SpritePtr Thumnail;
  };
  struct CurrencyIcon {
    CurrecyType Type = CurrecyType::Free;
    SpritePtr Icon;
  };

  static constexpr std::string_view CommonSpriteFolder = "Sprites/Common/";
  static constexpr std::string_view SkinIconFolder = "Sprites/Lobby/SkinIcon/";

  std::vector<SpritePtr> BoxThumbnails;  // by box grade
  std::vector<UnitThumnail> UnitThumbnails;
  std::vector<SpritePtr> RewardImages;  // reward item ids 0, 1 and 2
  std::vector<SpritePtr> BattlePassRewardBgImages;
  std::vector<SpritePtr> LeagueIcon;
  std::vector<SpritePtr> LeagueIconOff;
  SpritePtr GoldThumbnail;
  SpritePtr DiamondThumbnail;
  SpritePtr PassiveSkillIcon;
  std::shared_ptr<render::Material> GrayScaleMaterial;
  std::vector<CurrencyIcon> CurrencyIcons;

  // The picture of a box grade; none, with an error logged, for a grade outside the list.
  SpritePtr GetBoxThumnail(int32_t grade) const;
  // Ids below 3 that have an entry in RewardImages get that entry; every other id is looked up in
  // the item table and its Icon loaded from the skin icon folder (skin items) or the common folder.
  // None, with an error logged, when the item has no row.
  SpritePtr GetRewardImage(int32_t itemId) const;
  // The icon of the first entry of that currency; none when there is none.
  SpritePtr GetCurrencyIconSprite(CurrecyType type) const;
  // The sprite "Sprites/Common/<image>" from the resource cache.
  SpritePtr GetThumnail(std::string_view image) const;
  // The thumbnail of the first entry with exactly that name; none when there is none.
  SpritePtr GetUnitThumnail(std::string_view unit) const;
};

}  // namespace Krothals
