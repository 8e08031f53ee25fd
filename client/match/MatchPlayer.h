#pragma once
// The local player's set-up record from the account: the name and the selected robot and pilot
// with their levels, skins and trophies.
#include "simulation/model/RuntimePlayer.h"

namespace Krothals::MatchPlayer {

// Name = UserData::UserName; for each of the selected robot and pilot (when one is selected): the
// type whose name equals the unit's PrefabName (unchanged when none does), Lv, SelectedSkinId and
// Trophy. The start point is left as it is.
void ApplyAccount(Sim::RuntimePlayer& player);

}  // namespace Krothals::MatchPlayer
