/*
 * Fills unit values from the data tables and works out the piece cost of the next level. A unit id
 * leads straight to its UnitTable row, while a simulation enum value is first turned into its
 * member name, which is then searched for in PilotTable or RobotTable. A lookup that finds nothing
 * logs a warning and leaves a default value.
 */
#include "client/server/UnitData.h"

#include "client/server/Constants.h"
#include "client/server/TableManager.h"
#include "client/server/Utilities.h"
#include "platform/engine/Log.h"
#include "simulation/content/EnumNames.h"

namespace Krothals {

namespace {

template <class E>
std::string_view NameOf(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>()) {
    if (member.Value == value) return member.Name;
  }
  // A value outside the enum's members yields an empty name.
  return {};
}

// The id of the first row of `table` whose PrefabName is `name`, or 0 (logged) when none is.
template <class Row>
int32_t IdByPrefabName(const TableContainer<Row>& table, std::string_view name) {
  // The optional is tested first, so a row without a PrefabName is skipped, not dereferenced.
  const Row* row = table.Find([&](const Row& r) { return r.PrefabName && *r.PrefabName == name; });
  if (row) return row->Id;
  engine::Log::Warning(std::string(Row::ClassName) + " has no row for " + std::string(name));
  return 0;
}

}  // namespace

UnitData::UnitData(int32_t unitId) : UnitType(Utilities::GetUnitType(unitId)), Id(unitId), Lv(1) {
  const UnitTable* row = TableManager::Instance().UnitTable.Find([&](const ::UnitTable& r) { return r.Id == unitId; });
  if (!row) {
    engine::Log::Warning("UnitTable No Data : " + std::to_string(unitId));
    return;
  }
  PrefabName = row->PrefabName.value_or(std::string());
  SelectedSkinId = row->DefaultSkin;
}

UnitData::UnitData(Sim::PilotType pilotType, int32_t lv, int32_t trophy)
    : UnitType(Krothals::UnitType::Pilot), PrefabName(NameOf(pilotType)), Lv(lv), Trophy(trophy) {
  // Id is set in the body because the search needs PrefabName already filled.
  Id = IdByPrefabName(TableManager::Instance().PilotTable, PrefabName);
}

UnitData::UnitData(Sim::RobotType robotType, int32_t lv, int32_t trophy)
    : UnitType(Krothals::UnitType::Robot), PrefabName(NameOf(robotType)), Lv(lv), Trophy(trophy) {
  Id = IdByPrefabName(TableManager::Instance().RobotTable, PrefabName);
}

int32_t UnitData::GetMaxPoint() const {
  if (Lv >= Constants::UnitMaxLevel) return MaxLevelPoint;
  // A row holds the cost of reaching its level: a unit at level 3 reads the row with Lv 4.
  const ::UpgradeTable* row =
      TableManager::Instance().UpgradeTable.Find([&](const ::UpgradeTable& r) { return r.Lv == Lv + 1; });
  if (!row) {
    engine::Log::Warning("UpgradeTable No Data : " + std::to_string(Lv + 1));
    return MaxLevelPoint;
  }
  return UnitType == Krothals::UnitType::Robot ? row->PiecesRobot : row->PiecesPilot;
}

}  // namespace Krothals
