/*
 * Supplies the base numbers of one robot; values that depend on level are worked out elsewhere, as
 * in Utilities::GetRobotHP, which takes a whole row. Columns() maps the fields for reading,
 * writing and deep copies.
 */
#pragma once
// Row of the RobotTable data table. One robot: hit points, their growth per level, speed, skills and model name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct RobotTable {
  static constexpr std::string_view ClassName = "RobotTable";

  int32_t Id = 0;
  int32_t HP = 0;
  // Growth as a fraction, not a percentage: with HP 1000 and 0.5 here, level 2 has 1500 hit points
  // and level 3 has 2250.
  float HP_Lv = 0;
  float MoveSpeed = 0;
  int32_t MainSkill = 0;
  int32_t SubSkill = 0;
  int32_t PassiveSkill = 0;
  std::optional<std::string> PrefabName;
  int32_t DefaultTexture = 0;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Id", &RobotTable::Id),
                      nrbf::Column("HP", &RobotTable::HP),
                      nrbf::Column("HP_Lv", &RobotTable::HP_Lv),
                      nrbf::Column("MoveSpeed", &RobotTable::MoveSpeed),
                      nrbf::Column("MainSkill", &RobotTable::MainSkill),
                      nrbf::Column("SubSkill", &RobotTable::SubSkill),
                      nrbf::Column("PassiveSkill", &RobotTable::PassiveSkill),
                      nrbf::Column("PrefabName", &RobotTable::PrefabName),
                      nrbf::Column("DefaultTexture", &RobotTable::DefaultTexture)};
  }

  // Floats are compared exactly, so a row holding a NaN is not equal even to itself.
  bool operator==(const RobotTable&) const = default;
};
