/*
 * Turns ids and names into sprites, either from lists set on the scene object or by loading
 * through the resource cache. GetRewardImage combines both ways, trying its list before the item
 * table. A null sprite stands for a failed lookup, so callers have to be ready for one.
 */
#include "client/server/SpriteContainer.h"

#include <string>

#include "client/server/TableManager.h"
#include "client/server/Utilities.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/Log.h"

namespace Krothals {

namespace {

// The path is plain concatenation, so the folder must end with a slash. Without a cache the result
// is null and nothing is logged here.
SpriteContainer::SpritePtr loadSprite(std::string_view folder, std::string_view name) {
  InstanceManager* cache = InstanceManager::Instance();
  if (!cache) return nullptr;
  std::string path(folder);
  path += name;
  return cache->GetResource<engine::Sprite>(path);
}

}  // namespace

SpriteContainer::SpritePtr SpriteContainer::GetBoxThumnail(int32_t grade) const {
  // The negative test comes first because the cast would turn -1 into a huge index.
  if (grade < 0 || static_cast<size_t>(grade) >= BoxThumbnails.size()) {
    engine::Log::Error("SpriteContainer has no box thumbnail for grade " + std::to_string(grade));
    return nullptr;
  }
  return BoxThumbnails[static_cast<size_t>(grade)];
}

SpriteContainer::SpritePtr SpriteContainer::GetRewardImage(int32_t itemId) const {
  // With only two entries in the list, id 2 is not an error: it falls through to the item table.
  if (itemId >= 0 && itemId < 3 && static_cast<size_t>(itemId) < RewardImages.size()) {
    return RewardImages[static_cast<size_t>(itemId)];
  }
  const ItemTable* row = TableManager::Instance().ItemTable.Find([itemId](const ItemTable& r) { return r.Id == itemId; });
  if (!row) {
    engine::Log::Error("SpriteContainer has no reward image for item " + std::to_string(itemId));
    return nullptr;
  }
  // A row without an icon gives an empty name, so the path asked for is the bare folder.
  const std::string icon = row->Icon.value_or(std::string());
  const bool isSkin = Utilities::GetItemType(itemId) == LobbyItemType::Skin;
  return loadSprite(isSkin ? SkinIconFolder : CommonSpriteFolder, icon);
}

SpriteContainer::SpritePtr SpriteContainer::GetCurrencyIconSprite(CurrecyType type) const {
  for (const CurrencyIcon& entry : CurrencyIcons) {
    if (entry.Type == type) return entry.Icon;
  }
  return nullptr;
}

SpriteContainer::SpritePtr SpriteContainer::GetThumnail(std::string_view image) const {
  return loadSprite(CommonSpriteFolder, image);
}

SpriteContainer::SpritePtr SpriteContainer::GetUnitThumnail(std::string_view unit) const {
  for (const UnitThumnail& entry : UnitThumbnails) {
    if (entry.Name == unit) return entry.Thumnail;
  }
  return nullptr;
}

}  // namespace Krothals
