#pragma once
// The rules of a player (Sim::Player): which spec and cooldown belong to a fire state, where its
// input comes from, its scripts, and starting a skill or a heal kit.
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Input.h"
#include "simulation/model/Player.h"

namespace Sim {

class Frame;
class SkillSpec;
namespace Robots { class Base; }
namespace Pilots { class Base; }

namespace Players {

// PilotSkill: the pilot's skill spec and PilotSkillCooldown; RobotSkill: the robot's skill spec and
// RobotSkillCooldown; RobotAttack: the robot's attack spec and RobotAttackCooldown; any other fire
// state: no spec, no cooldown and RobotAttack. `cooldown` points at the player's field (writable).
// The spec is null while no script is registered for the type.
void GetSkillData(Player& player, FireState fireState, const SkillSpec*& skillSpec, simkit::FP*& cooldown,
                  PlayerEventType& eventType);
void GetSkillData(const Player& player, FireState fireState, const SkillSpec*& skillSpec, const simkit::FP*& cooldown,
                  PlayerEventType& eventType);
// The registered scripts of the player's robot and pilot types, or null.
const Robots::Base* GetRobotData(const Player& player);
const Pilots::Base* GetPilotData(const Player& player);
// A bot's own input, otherwise the frame's slot of the player's PlayerRef (empty for a player
// without a slot).
Input GetInput(Frame& frame, const Player& player);
// Starts the skill of `state` for the player at `entity` unless its cooldown runs.
void UseSkill(Frame& frame, simkit::EntityRef entity, FireState state);
// Uses a heal kit (a quarter of MaxHP) when the player holds one and is hurt.
void UseHealKit(Frame& frame, simkit::EntityRef entity);

}  // namespace Players
}  // namespace Sim
