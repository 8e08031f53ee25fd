#pragma once
// The pilot scripts: one object per pilot type that applies the pilot's passives and plays the
// pilot skill. Registry and hooks as for the robot scripts (Robots.h); the player pass calls the
// pilot's hooks after the robot's. Pilot scripts act in fire state PilotSkill (the Werewolf's state
// exit also on RobotAttack).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;
class PilotSpec;
class SkillEventSpec;
class SkillSpec;

namespace Pilots {

class Base {
 public:
  // A script without specs (every hook does nothing); the scripts' own constructors fill the
  // fields below from the frame's asset database.
  Base() = default;
  virtual ~Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // The pilot spec "Resources/DB/Tables/Pilot" + type, and what it names (null or empty when
  // missing; content loading makes sure none is for the six pilots).
  const PilotSpec* Spec = nullptr;
  std::string PrefabName;
  // Skill specs of the pilot skill (KrothalSkill) and the two passives. The first passive's
  // cooldown drives Player.PilotPassiveSkillCooldown.
  const ::Sim::SkillSpec* SkillSpec = nullptr;
  const ::Sim::SkillSpec* Passive1Spec = nullptr;
  const ::Sim::SkillSpec* Passive2Spec = nullptr;
  // The skill-event spec of each id of each skill spec's Event list; the scripts use element 0.
  std::vector<const SkillEventSpec*> SkillEventSpecs;
  std::vector<const SkillEventSpec*> Passive1EventSpecs;
  std::vector<const SkillEventSpec*> Passive2EventSpecs;

  // The player at `entity` was created: by default element 0 of Passive1EventSpecs and then of
  // Passive2EventSpecs, built as PilotPassive, are applied to its own character.
  virtual void Init(Frame& frame, simkit::EntityRef entity) const;
  // One tick of the running skill, from millisecond `previousMs` (excluded) to `currentMs`
  // (included). Does nothing by default.
  virtual void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const;
  // The player's fire state `state` begins / ends (a skill's end, a stun, a death). Nothing by
  // default.
  virtual void OnStateEnter(Frame& frame, simkit::EntityRef entity, FireState state) const;
  virtual void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const;

  // previousMs < ms <= currentMs.
  static bool IsTriggered(int64_t ms, int64_t previousMs, int64_t currentMs) {
    return previousMs < ms && ms <= currentMs;
  }

 protected:
  // Fills the fields from the spec of `type` in the frame's asset database.
  Base(Frame& frame, PilotType type);
};

// Rebuilds the registry for the match of `frame`: Medusa, Frank, Bomber, Vampire, Werewolf and
// Succubus.
void Init(Frame& frame);
// The script of the type, or null when none is registered.
const Base* Get(PilotType type);
// Whether Init registers a script for the type: a player of any other type cannot be driven.
bool HasScript(PilotType type);
// Installs (or with null removes) the script of a type.
void Register(PilotType type, std::unique_ptr<const Base> script);

}  // namespace Pilots
}  // namespace Sim
