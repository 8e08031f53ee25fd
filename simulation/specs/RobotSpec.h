#pragma once
// Balance data of one robot type ("Resources/DB/Tables/Robot" + the RobotType number).
#include <cstdint>
#include <string>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"

namespace Sim {

class RobotSpec final : public simkit::Asset {
 public:
  int32_t HP = 0;           // hit points at level 1
  simkit::FP HP_Lv;         // hit-point growth per level
  simkit::FP MoveSpeed;     // spec units; x Consts::MeterBase for world speed
  int32_t MainSkill = 0;    // skill id of the attack
  int32_t SubSkill = 0;     // skill id of the skill
  int32_t PassiveSkill = 0; // skill id of the passive
  std::string PrefabName;   // the client's model name
  int32_t DefaultTexture = 0;
};

}  // namespace Sim
