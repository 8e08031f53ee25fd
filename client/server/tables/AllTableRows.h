#pragma once
// The twelve row classes of the data tables, in the order the tables are loaded.
#include <tuple>
#include <type_traits>

#include "client/server/tables/AINameTable.h"
#include "client/server/tables/BoxInfoTable.h"
#include "client/server/tables/ItemTable.h"
#include "client/server/tables/KrothalPassTable.h"
#include "client/server/tables/PilotTable.h"
#include "client/server/tables/QuestTable.h"
#include "client/server/tables/RobotTable.h"
#include "client/server/tables/ShopTable.h"
#include "client/server/tables/SkillLevelValueTable.h"
#include "client/server/tables/TrophyLeagueTable.h"
#include "client/server/tables/UnitTable.h"
#include "client/server/tables/UpgradeTable.h"

using AllTableRows = std::tuple<UnitTable, PilotTable, RobotTable, UpgradeTable, TrophyLeagueTable, KrothalPassTable,
                                ItemTable, ShopTable, QuestTable, SkillLevelValueTable, AINameTable, BoxInfoTable>;

// Calls f(std::type_identity<Row>{}) for each row class, in the order above.
template <class F>
void ForEachTableRow(F&& f) {
  [&]<class... Rows>(std::tuple<Rows...>*) { (f(std::type_identity<Rows>{}), ...); }(static_cast<AllTableRows*>(nullptr));
}
