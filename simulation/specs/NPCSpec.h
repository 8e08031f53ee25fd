#pragma once
// The NPC list of a mode ("Resources/DB/Tables/NPC" for Solo, "Resources/DB/Tables/TutorialNPC").
#include <cstdint>
#include <vector>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"

namespace Sim {

class NPCSpec final : public simkit::Asset {
 public:
  // One NPC to place. Speed and ranges are spec units (x Consts::MeterBase); the level ranges
  // include both ends.
  struct Item {
    NPCType type = NPCType::RobotPowerNPC;
    int32_t HP = 0;
    simkit::FP MoveSpeed;
    simkit::FP PatrolRange;
    simkit::FP SearchRange;
    simkit::FP ChaseRange;
    int32_t ActiveSkill = 0;
    int32_t RobotPowerLv_min = 0;
    int32_t RobotPowerLv_max = 0;
    int32_t PilotPowerLv_min = 0;
    int32_t PilotPowerLv_max = 0;
    int32_t ShieldLv_min = 0;
    int32_t ShieldLv_max = 0;
  };

  std::vector<Item> Items;
};

}  // namespace Sim
