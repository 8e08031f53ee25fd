#pragma once
// The twelve data tables, loaded together on the first use of Instance() and kept for the life of
// the process. Each is a TableContainer named like its row class.
#include <memory>

#include "client/server/TableContainer.h"
#include "client/server/tables/AllTableRows.h"

namespace Krothals {

class TableManager {
 public:
  // The tables, loaded on the first call in the order below. A table that is missing or cannot be
  // read is logged and throws ResourceLoadError (the client cannot run without its tables); the
  // next call tries again.
  static TableManager& Instance();
  // Forgets the loaded tables, so that the next Instance() loads them again (tests).
  static void Unload();

  TableContainer<::UnitTable> UnitTable{::UnitTable::ClassName};
  TableContainer<::PilotTable> PilotTable{::PilotTable::ClassName};
  TableContainer<::RobotTable> RobotTable{::RobotTable::ClassName};
  TableContainer<::UpgradeTable> UpgradeTable{::UpgradeTable::ClassName};
  TableContainer<::TrophyLeagueTable> TrophyLeagueTable{::TrophyLeagueTable::ClassName};
  TableContainer<::KrothalPassTable> KrothalPassTable{::KrothalPassTable::ClassName};
  TableContainer<::ItemTable> ItemTable{::ItemTable::ClassName};
  TableContainer<::ShopTable> ShopTable{::ShopTable::ClassName};
  TableContainer<::QuestTable> QuestTable{::QuestTable::ClassName};
  TableContainer<::SkillLevelValueTable> SkillLevelValueTable{::SkillLevelValueTable::ClassName};
  TableContainer<::AINameTable> AINameTable{::AINameTable::ClassName};
  TableContainer<::BoxInfoTable> BoxInfoTable{::BoxInfoTable::ClassName};

 private:
  TableManager() = default;
  static std::unique_ptr<TableManager>& instance();
};

}  // namespace Krothals
