/*
 * Describes one pilot for the generic table code, which needs the class name, the column list and
 * a default-constructible row. A new field has to be declared and also listed in Columns().
 */
#pragma once
// Row of the PilotTable data table. One pilot: its skills, model name and default skin.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct PilotTable {
  static constexpr std::string_view ClassName = "PilotTable";

  int32_t Id = 0;
  int32_t KrothalSkill = 0;
  int32_t PassiveSkill1 = 0;
  int32_t PassiveSkill2 = 0;
  std::optional<std::string> PrefabName;
  int32_t DefaultSkin = 0;

  // A field left out here would come back from DeepCopy with its default value, while the
  // comparison below would still look at it, so copy and source could differ.
  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &PilotTable::Id),
                      nrbf::Column("KrothalSkill", &PilotTable::KrothalSkill),
                      nrbf::Column("PassiveSkill1", &PilotTable::PassiveSkill1),
                      nrbf::Column("PassiveSkill2", &PilotTable::PassiveSkill2),
                      nrbf::Column("PrefabName", &PilotTable::PrefabName),
                      nrbf::Column("DefaultSkin", &PilotTable::DefaultSkin)};
  }

  bool operator==(const PilotTable&) const = default;
};
