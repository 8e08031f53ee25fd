#pragma once
// The pilot scripts: one object per pilot type that applies the pilot's passives and plays the
// pilot skill. Registry and hooks as for the robot scripts (Robots.h).
#include <cstdint>
#include <memory>

#include "platform/simkit/EntityRef.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;
class SkillSpec;

namespace Pilots {

class Base {
 public:
  virtual ~Base() = default;

  // Skill specs of the pilot skill and the two passives; null when the spec names none. The first
  // passive's cooldown drives Player.PilotPassiveSkillCooldown.
  const ::Sim::SkillSpec* SkillSpec = nullptr;
  const ::Sim::SkillSpec* Passive1Spec = nullptr;
  const ::Sim::SkillSpec* Passive2Spec = nullptr;

  // The fire state `state` of the player at `entity` ends (a skill's end, a stun, a death).
  virtual void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const;
};

// Rebuilds the registry for the match of `frame`. Types without a script have no entry.
void Init(Frame& frame);
// The script of the type, or null when none is registered.
const Base* Get(PilotType type);
// Installs (or with null removes) the script of a type.
void Register(PilotType type, std::unique_ptr<const Base> script);

}  // namespace Pilots
}  // namespace Sim
