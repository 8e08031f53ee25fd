#pragma once
// Start and placement points of a map (the map's path + "_SpawnPosition").
#include <vector>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"

namespace Sim {

class SpawnPositionSpec final : public simkit::Asset {
 public:
  std::vector<simkit::FPVector2> PlayerPositions;  // start points of players and bots
  std::vector<simkit::FPVector2> NPCPositions;
  std::vector<simkit::FP> NPCRotations;
  // Item points by kind and level.
  std::vector<simkit::FPVector2> RobotPowerLevel1Positions;
  std::vector<simkit::FPVector2> RobotPowerLevel2Positions;
  std::vector<simkit::FPVector2> RobotPowerLevel3Positions;
  std::vector<simkit::FPVector2> PilotPowerLevel1Positions;
  std::vector<simkit::FPVector2> PilotPowerLevel2Positions;
  std::vector<simkit::FPVector2> PilotPowerLevel3Positions;
  std::vector<simkit::FPVector2> ShieldLevel1Positions;
  std::vector<simkit::FPVector2> ShieldLevel2Positions;
  std::vector<simkit::FPVector2> ShieldLevel3Positions;
};

}  // namespace Sim
