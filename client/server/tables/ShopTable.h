/*
 * Represents one product as it lies in the shop table, with coded columns left as raw integers.
 * Columns() gives the stream name of each field, and deep copies and comparison cover the whole
 * row.
 */
#pragma once
// Row of the ShopTable data table. One shop product; PayMethod is a CurrecyType. PriceLabel is carried in the data but not read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct ShopTable {
  static constexpr std::string_view ClassName = "ShopTable";

  int32_t Id = 0;
  std::optional<std::string> Locale;
  int32_t Tab = 0;
  int32_t Num = 0;
  // Kept as int32_t, so a reader casts it to CurrecyType: 0 is Free, 1 Gold, 2 Diamond. Other
  // numbers are not rejected by the row.
  int32_t PayMethod = 0;
  int32_t Price = 0;
  // Its column entry keeps the text through a write and read; without it a deep copy would lose
  // the label.
  std::optional<std::string> PriceLabel;
  int32_t ItemId = 0;
  int32_t ItemCount = 0;
  std::optional<std::string> Icon;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &ShopTable::Id),
                      nrbf::Column("Locale", &ShopTable::Locale),
                      nrbf::Column("Tab", &ShopTable::Tab),
                      nrbf::Column("Num", &ShopTable::Num),
                      nrbf::Column("PayMethod", &ShopTable::PayMethod),
                      nrbf::Column("Price", &ShopTable::Price),
                      nrbf::Column("PriceLabel", &ShopTable::PriceLabel),
                      nrbf::Column("ItemId", &ShopTable::ItemId),
                      nrbf::Column("ItemCount", &ShopTable::ItemCount),
                      nrbf::Column("Icon", &ShopTable::Icon)};
  }

  bool operator==(const ShopTable&) const = default;
};
