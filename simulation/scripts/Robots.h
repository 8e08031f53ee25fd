#pragma once
// The robot scripts: one object per robot type that knows its specs and plays its attack and skill.
// The registry maps a RobotType to its script; it is built by Init when the player system starts
// and read by Get (the rules and the client's input and player views).
//
// A script holds only read-only spec data, so one registry serves every frame of a match. Hooks
// take the player's entity (which carries the Character and the Player) rather than references to
// the components: the work a hook does (shots, strikes, deaths) may add or remove components, and
// a reference into a store would not survive that.
//
// The player pass drives a script every tick of a living player:
//   Init          once, when the player is created (applies the passive to the character);
//   OnStateExit   when FireStatePrevious leaves a fire state (the skill ended, was stunned, or the
//                 player died), then OnStateEnter when FireState enters one;
//   Update        with the previous and the current millisecond of the running skill
//                 (floor(FireStateTime x 1000) before and after the tick's delta time).
// Every hook acts only on the player's own fire states and does nothing for the others.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;
class RobotSpec;
class SkillEventSpec;
class SkillSpec;

namespace Robots {

class Base {
 public:
  // A script without specs (every hook does nothing); the scripts' own constructors fill the
  // fields below from the frame's asset database.
  Base() = default;
  virtual ~Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  // The robot spec "Resources/DB/Tables/Robot" + type, and what it names. A field is null (a list
  // empty) when the asset is missing; content loading makes sure none is for the five robots.
  const RobotSpec* Spec = nullptr;
  std::string PrefabName;
  // The spec's MoveSpeed x Consts::MeterBase: world units per second.
  simkit::FP MoveSpeed;
  // Skill specs of the robot's attack (MainSkill), skill (SubSkill) and passive (PassiveSkill).
  const ::Sim::SkillSpec* AttackSpec = nullptr;
  const ::Sim::SkillSpec* SkillSpec = nullptr;
  const ::Sim::SkillSpec* PassiveSpec = nullptr;
  // The skill-event spec of each id of the skill spec's Event list (null for ids of 0 or less);
  // the scripts use element 0.
  std::vector<const SkillEventSpec*> AttackEventSpecs;
  std::vector<const SkillEventSpec*> SkillEventSpecs;
  std::vector<const SkillEventSpec*> PassiveEventSpecs;

  // The player at `entity` was created: by default the passive's actions (element 0 of
  // PassiveEventSpecs, built as RobotPassive) are applied to its own character.
  virtual void Init(Frame& frame, simkit::EntityRef entity) const;
  // One tick of the running skill, from millisecond `previousMs` (excluded) to `currentMs`
  // (included). Does nothing by default.
  virtual void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const;
  // The player's fire state `state` begins / ends (a skill's end, a stun, a death). Nothing by
  // default.
  virtual void OnStateEnter(Frame& frame, simkit::EntityRef entity, FireState state) const;
  virtual void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const;

  // Hit points at `level`: the spec's HP multiplied (level - 1) times by (1 + HP_Lv), each product
  // truncated to fixed point, then rounded (halves upward). Level 1 or less gives HP; 0 without a
  // spec.
  int32_t GetMaxHP(int32_t level) const;
  // Whether millisecond `ms` is crossed in a tick that runs from `previousMs` to `currentMs`:
  // previousMs < ms <= currentMs.
  static bool IsTriggered(int64_t ms, int64_t previousMs, int64_t currentMs) {
    return previousMs < ms && ms <= currentMs;
  }

 protected:
  // Fills the fields from the spec of `type` in the frame's asset database.
  Base(Frame& frame, RobotType type);
};

// Rebuilds the registry for the match of `frame`: Sharpshooter, Cannoneer, Guardian, Marine and
// Sniper. Types without a script (Speedster) have no entry.
void Init(Frame& frame);
// The script of the type, or null when none is registered.
const Base* Get(RobotType type);
// Whether Init registers a script for the type: a player of any other type cannot be driven.
bool HasScript(RobotType type);
// Installs (or with null removes) the script of a type.
void Register(RobotType type, std::unique_ptr<const Base> script);

}  // namespace Robots
}  // namespace Sim
