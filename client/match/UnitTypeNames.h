#pragma once
// The names of robot, pilot and NPC types as the model templates and the account use them
// ("Sharpshooter", "Medusa", "BossNPC"), and the robot type a name stands for.
#include <optional>
#include <string_view>

#include "simulation/model/Enums.h"

namespace Krothals {

// Empty for a value that is not a member.
std::string_view NameOf(Sim::RobotType type);
std::string_view NameOf(Sim::PilotType type);
std::string_view NameOf(Sim::NPCType type);

// The robot type named exactly `name` (case counts), or none.
std::optional<Sim::RobotType> RobotTypeNamed(std::string_view name);

}  // namespace Krothals
