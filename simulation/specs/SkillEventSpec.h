#pragma once
// The effects of a skill ("Resources/DB/Tables/SkillEvent" + id): parallel arrays, one column per
// effect. ValueLevel1 .. ValueLevel15 hold each effect's amount at unit levels 1 to 15.
#include <array>
#include <string>
#include <vector>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"

namespace Sim {

class SkillEventSpec final : public simkit::Asset {
 public:
  static constexpr int MaxLevel = 15;

  std::vector<SkillEventType> TypeID;  // None entries are skipped
  // ValueLevels[L - 1] is the field "ValueLevel" + L.
  std::array<std::vector<simkit::FP>, MaxLevel> ValueLevels;
  std::vector<simkit::FP> BuffDuration;  // seconds; 0 or less means endless

  // The amounts at `level`: the field "ValueLevel" + level, the level capped at 15; a level
  // below 1 (no level) reads ValueLevel1.
  const std::vector<simkit::FP>& ValueLevel(int level) const;
  // "ValueLevel" + level, for the level's list as ValueLevel(level) reads it.
  static std::string ValueLevelFieldName(int level);
};

}  // namespace Sim
