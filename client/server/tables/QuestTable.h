/*
 * Keeps one quest as plain integers and nullable texts, with no conversion to enum types in the
 * row itself. Columns() links the fields to their stream names, and the generic table code works
 * through that list.
 */
#pragma once
// Row of the QuestTable data table. One quest: the progress it needs and the pass points it gives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct QuestTable {
  static constexpr std::string_view ClassName = "QuestTable";

  int32_t Id = 0;
  int32_t GenType = 0;
  std::optional<std::string> Locale;
  std::optional<std::string> Icon;
  int32_t ModeType = 0;
  // Inside this struct the name UnitType means this integer and hides the enum type of the same
  // name, so code added here must write ::UnitType to reach the type.
  int32_t UnitType = 0;
  int32_t TargetType = 0;
  int32_t TargetCount = 0;
  int32_t RewardKP = 0;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &QuestTable::Id),
                      nrbf::Column("GenType", &QuestTable::GenType),
                      nrbf::Column("Locale", &QuestTable::Locale),
                      nrbf::Column("Icon", &QuestTable::Icon),
                      nrbf::Column("ModeType", &QuestTable::ModeType),
                      nrbf::Column("UnitType", &QuestTable::UnitType),
                      nrbf::Column("TargetType", &QuestTable::TargetType),
                      nrbf::Column("TargetCount", &QuestTable::TargetCount),
                      nrbf::Column("RewardKP", &QuestTable::RewardKP)};
  }

  bool operator==(const QuestTable&) const = default;
};
