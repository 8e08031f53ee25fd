#pragma once
// Kind of an item (ItemTable.Type). Item id 1 is the gold item and 2 the diamond item.
#include <cstdint>

enum class LobbyItemType : int32_t {
  Unknown = 0,
  Gold = 1,
  Diamond = 2,
  Box = 11,
  Unit = 21,
  UnitPiece = 22,
  Skin = 31,
  ProfileIcon = 41,
  KPassToken = 42,
  TotalTrophy = -100,
  UnitTrophy = -101,
};
