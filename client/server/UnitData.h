#pragma once
// One owned pilot or robot of the account: its level, pieces, selected skin, trophies and match
// counts. A plain value; the unit screens copy the list and edit the copy.
#include <cstdint>
#include <string>

#include "client/server/UnitType.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class UnitData {
 public:
  // Pieces a unit needs once it has reached the highest level.
  static constexpr int32_t MaxLevelPoint = 1500;

  Krothals::UnitType UnitType = Krothals::UnitType::Pilot;
  // Model name from the unit table: the key of the unit's texts, sprites and templates.
  std::string PrefabName;
  int32_t Id = 0;
  int32_t Lv = 0;
  // Pieces held toward the next level.
  int32_t Point = 0;
  int32_t Trophy = 0;
  int32_t HighestTrophy = 0;
  // Last claimed step of the unit's trophy road.
  int32_t TrophyRewardStep = 0;
  // Item id of the selected skin.
  int32_t SelectedSkinId = 0;
  int32_t WinCount = 0;
  int32_t PlayCount = 0;
  int32_t KillCount = 0;

  UnitData() = default;
  // A new unit at level 1 with its default skin, named from its UnitTable row. A unit without a
  // row is logged and keeps an empty name and skin 0.
  explicit UnitData(int32_t unitId);
  // The units of a match record: the id from the first PilotTable (RobotTable) row whose
  // PrefabName is the type's name, with that name, level and trophies; the rest 0.
  UnitData(Sim::PilotType pilotType, int32_t lv, int32_t trophy);
  UnitData(Sim::RobotType robotType, int32_t lv, int32_t trophy);

  // Pieces needed for the next level: the UpgradeTable row of Lv + 1 for this kind, or
  // MaxLevelPoint from the highest level on (and, logged, when the table has no such row).
  int32_t GetMaxPoint() const;

  bool operator==(const UnitData&) const = default;
};

}  // namespace Krothals
