#pragma once
// Row of the SkillLevelValueTable data table. The values of one skill event at one unit level.
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/nrbf/Binding.h"

struct SkillLevelValueTable {
  static constexpr std::string_view ClassName = "SkillLevelValueTable";

  int32_t EventId = 0;
  int32_t Level = 0;
  std::optional<std::vector<float>> Value;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("EventId", &SkillLevelValueTable::EventId),
                      nrbf::Column("Level", &SkillLevelValueTable::Level),
                      nrbf::Column("Value", &SkillLevelValueTable::Value)};
  }

  bool operator==(const SkillLevelValueTable&) const = default;
};
