#pragma once
// The six pilot scripts. Each plays the pilot skill (PilotSkill) on a millisecond timeline that
// starts at 0 in the tick the skill is used; the actions are built as PilotSkill from element 0 of
// SkillEventSpecs.
#include "simulation/scripts/Pilots.h"

namespace Sim::Pilots {

// A gaze that petrifies every character in a 90-degree cone ahead within 12 units.
class Medusa final : public Base {
 public:
  explicit Medusa(Frame& frame) : Base(frame, PilotType::Medusa) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
  void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const override;
};

// One box strike.
class Frank final : public Base {
 public:
  explicit Frank(Frame& frame) : Base(frame, PilotType::Frank) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// A lobbed bomb that lays a mine where it lands.
class Bomber final : public Base {
 public:
  explicit Bomber(Frame& frame) : Base(frame, PilotType::Bomber) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// One draining shot. Its passives are built as PilotSkill.
class Vampire final : public Base {
 public:
  explicit Vampire(Frame& frame) : Base(frame, PilotType::Vampire) {}
  void Init(Frame& frame, simkit::EntityRef entity) const override;
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// Four slashes that stack WerewolfSpecial on the Werewolf; the stacks are spent when its next robot
// attack ends.
class Werewolf final : public Base {
 public:
  explicit Werewolf(Frame& frame) : Base(frame, PilotType::Werewolf) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
  void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const override;
};

// One charming shot.
class Succubus final : public Base {
 public:
  explicit Succubus(Frame& frame) : Base(frame, PilotType::Succubus) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

}  // namespace Sim::Pilots
