#pragma once
// The five robot scripts. Each plays its attack (RobotAttack) and its skill (RobotSkill) on a
// millisecond timeline that starts at 0 in the tick the skill is used.
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"

namespace Sim::Robots {

// Six shots alternating left and right of the aim; a dash that applies the passive.
class Sharpshooter final : public Base {
 public:
  explicit Sharpshooter(Frame& frame) : Base(frame, RobotType::Sharpshooter) {}
  // The passive is applied when the dash starts, not at creation.
  void Init(Frame& frame, simkit::EntityRef entity) const override;
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// One lobbed shell; a charge that may turn once.
class Cannoneer final : public Base {
 public:
  explicit Cannoneer(Frame& frame) : Base(frame, RobotType::Cannoneer) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// Two box strikes; a skill applied to itself.
class Guardian final : public Base {
 public:
  explicit Guardian(Frame& frame) : Base(frame, RobotType::Guardian) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

// Three box strikes; an anchor thrown out that hooks the first character it meets and drags it
// back. The anchor's state lives in a MarineSkillState buff on the Marine: Value is its length,
// SubTime its phase (0 out, 1 back), SubEntity the hooked character.
class Marine final : public Base {
 public:
  // Lengths in world units; per second for the speed.
  static constexpr simkit::FP AnchorSpeed = Consts::CentimeterBase * 2536;      // about 30.4
  static constexpr simkit::FP AnchorRadius = Consts::MeterBase;                 // 1.2
  static constexpr simkit::FP AnchorBaseOffset = Consts::CentimeterBase * 80;   // about 0.96
  static constexpr simkit::FP AnchorMaxLength = Consts::MeterBase * 14;         // about 16.8
  static constexpr simkit::FP AnchorDropLength = Consts::CentimeterBase * 150;  // about 1.8

  explicit Marine(Frame& frame) : Base(frame, RobotType::Marine) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
  // The skill's end releases the hooked character and the Marine's own hold.
  void OnStateExit(Frame& frame, simkit::EntityRef entity, FireState state) const override;

 private:
  void UpdateAnchor(Frame& frame, simkit::EntityRef entity) const;
};

// One piercing shot; a scope toggled on and off (SniperSpecial).
class Sniper final : public Base {
 public:
  explicit Sniper(Frame& frame) : Base(frame, RobotType::Sniper) {}
  void Update(Frame& frame, simkit::EntityRef entity, int64_t previousMs, int64_t currentMs) const override;
};

}  // namespace Sim::Robots
