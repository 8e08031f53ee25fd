#pragma once
// The robot scripts: one object per robot type that knows its specs and plays its attack and skill.
// The registry maps a RobotType to its script; it is built by Init when the player system starts
// and read by Get (the rules and the client's input and player views).
//
// A script holds only read-only spec data, so one registry serves every frame of a match. Hooks
// take the player's entity (which carries the Character and the Player) rather than references to
// the components: the work a hook does (shots, strikes, deaths) may add or remove components, and
// a reference into a store would not survive that.
#include <cstdint>
#include <memory>

#include "platform/simkit/EntityRef.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;
class SkillSpec;

namespace Robots {

class Base {
 public:
  virtual ~Base() = default;

  // Skill specs of the robot's attack, skill and passive; null when the spec names none.
  const ::Sim::SkillSpec* AttackSpec = nullptr;
  const ::Sim::SkillSpec* SkillSpec = nullptr;
  const ::Sim::SkillSpec* PassiveSpec = nullptr;

  // The fire state `state` of the player at `entity` ends (a skill's end, a stun, a death).
  virtual void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const;
};

// Rebuilds the registry for the match of `frame`. Types without a script have no entry.
void Init(Frame& frame);
// The script of the type, or null when none is registered.
const Base* Get(RobotType type);
// Installs (or with null removes) the script of a type.
void Register(RobotType type, std::unique_ptr<const Base> script);

}  // namespace Robots
}  // namespace Sim
