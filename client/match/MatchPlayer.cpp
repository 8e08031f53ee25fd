#include "MatchPlayer.h"

#include <optional>
#include <string_view>

#include "client/server/UnitType.h"
#include "client/server/UserData.h"
#include "simulation/content/EnumNames.h"

namespace Krothals::MatchPlayer {

namespace {

template <class E>
std::optional<E> EnumOfName(std::string_view name) {
  for (const auto& member : Sim::Content::EnumMembers<E>())
    if (member.Name == name) return member.Value;
  return std::nullopt;
}

}  // namespace

void ApplyAccount(Sim::RuntimePlayer& player) {
  player.Name = UserData::UserName;
  if (const UnitData* robot = UserData::GetSelectedUnit(UnitType::Robot)) {
    if (auto type = EnumOfName<Sim::RobotType>(robot->PrefabName)) player.RobotType = *type;
    player.RobotLevel = robot->Lv;
    player.RobotSkin = robot->SelectedSkinId;
    player.RobotTrophy = robot->Trophy;
  }
  if (const UnitData* pilot = UserData::GetSelectedUnit(UnitType::Pilot)) {
    if (auto type = EnumOfName<Sim::PilotType>(pilot->PrefabName)) player.PilotType = *type;
    player.PilotLevel = pilot->Lv;
    player.PilotSkin = pilot->SelectedSkinId;
    player.PilotTrophy = pilot->Trophy;
  }
}

}  // namespace Krothals::MatchPlayer
