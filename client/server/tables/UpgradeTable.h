#pragma once
// Row of the UpgradeTable data table. One level-up step: the pieces and gold a pilot or a robot needs to reach Lv.
#include <cstdint>
#include <string_view>
#include <tuple>

#include "platform/nrbf/Binding.h"

struct UpgradeTable {
  static constexpr std::string_view ClassName = "UpgradeTable";

  int32_t Lv = 0;
  int32_t PiecesPilot = 0;
  int32_t GoldPilot = 0;
  int32_t PiecesRobot = 0;
  int32_t GoldRobot = 0;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("Lv", &UpgradeTable::Lv),
                      nrbf::Column("PiecesPilot", &UpgradeTable::PiecesPilot),
                      nrbf::Column("GoldPilot", &UpgradeTable::GoldPilot),
                      nrbf::Column("PiecesRobot", &UpgradeTable::PiecesRobot),
                      nrbf::Column("GoldRobot", &UpgradeTable::GoldRobot)};
  }

  bool operator==(const UpgradeTable&) const = default;
};
