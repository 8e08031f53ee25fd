#include "simulation/specs/SkillEventSpec.h"

#include <algorithm>

namespace Sim {

namespace {

int ClampLevel(int level) { return std::clamp(level, 1, SkillEventSpec::MaxLevel); }

}  // namespace

const std::vector<simkit::FP>& SkillEventSpec::ValueLevel(int level) const { return ValueLevels[ClampLevel(level) - 1]; }

std::string SkillEventSpec::ValueLevelFieldName(int level) { return "ValueLevel" + std::to_string(ClampLevel(level)); }

}  // namespace Sim
