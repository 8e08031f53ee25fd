#pragma once
// Row of the ItemTable data table. One item; Type is a LobbyItemType, SubType the unit id or the box grade.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct ItemTable {
  static constexpr std::string_view ClassName = "ItemTable";

  int32_t Id = 0;
  std::optional<std::string> Locale;
  int32_t Type = 0;
  int32_t SubType = 0;
  std::optional<std::string> Icon;
  std::optional<std::string> Prefab;
  std::optional<std::string> PopupUI;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &ItemTable::Id),
                      nrbf::Column("Locale", &ItemTable::Locale),
                      nrbf::Column("Type", &ItemTable::Type),
                      nrbf::Column("SubType", &ItemTable::SubType),
                      nrbf::Column("Icon", &ItemTable::Icon),
                      nrbf::Column("Prefab", &ItemTable::Prefab),
                      nrbf::Column("PopupUI", &ItemTable::PopupUI)};
  }

  bool operator==(const ItemTable&) const = default;
};
