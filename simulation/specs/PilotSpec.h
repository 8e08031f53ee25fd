#pragma once
// Data of one pilot type ("Resources/DB/Tables/Pilot" + the PilotType number).
#include <cstdint>
#include <string>

#include "platform/simkit/Asset.h"

namespace Sim {

class PilotSpec final : public simkit::Asset {
 public:
  int32_t KrothalSkill = 0;   // skill id of the pilot skill
  int32_t PassiveSkill1 = 0;  // skill ids of the two passives, applied at spawn
  int32_t PassiveSkill2 = 0;
  std::string PrefabName;     // the client's model name
  int32_t DefaultSkin = 0;
};

}  // namespace Sim
