#pragma once
// A map marker: a point where something is placed when a match starts. Map scenes carry it; it
// does nothing while the game runs.
#include <cstdint>

#include "platform/engine/Component.h"

namespace Krothals {

class SpawnPosition final : public engine::Component {
 public:
  enum class SpawnType : int32_t {
    Player = 0,
    NPC = 1,
    RobotPowerLevel1 = 2,
    RobotPowerLevel2 = 3,
    RobotPowerLevel3 = 4,
    ShieldLevel1 = 5,
    ShieldLevel2 = 6,
    ShieldLevel3 = 7,
    PilotPowerLevel1 = 8,
    PilotPowerLevel2 = 9,
    PilotPowerLevel3 = 10,
  };

  SpawnType Type = SpawnType::Player;
};

}  // namespace Krothals
