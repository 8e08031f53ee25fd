/*
 * Defines the fixed 416-byte component with a player's progress, aim, firing state and cooldowns.
 * The two pick-up slots and the bot data are embedded by value, so a human player's component has
 * room for BotData as well.
 */
#pragma once
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/model/BotData.h"
#include "simulation/model/ItemRootData.h"
#include "platform/simkit/Record.h"
#include "simulation/model/Enums.h"

namespace Sim {

// Fields are grouped by rising alignment, which is why no GAP is needed: six 2-byte fields fill 0
// to 12, eleven 4-byte fields reach 56, and 8-byte fields follow. A new small field placed among
// the larger ones would need padding.
#define SIM_PLAYER_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int16_t, HealKitCount) \
  FIELD(2, int16_t, KillCount) \
  FIELD(4, int16_t, PilotLevel) \
  FIELD(6, int16_t, Rank) \
  FIELD(8, int16_t, RobotLevel) \
  FIELD(10, int16_t, UsedHealKitCount) \
  FIELD(12, ::Sim::AimingGuideType, AimingGuideType) \
  FIELD(16, ::Sim::FireState, AimingFireState) \
  FIELD(20, ::Sim::FireState, FireState) \
  FIELD(24, ::Sim::FireState, FireStatePrevious) \
  FIELD(28, int32_t, PilotSkin) \
  FIELD(32, int32_t, RobotSkin) \
  FIELD(36, int32_t, TotalDamage) \
  FIELD(40, ::Sim::PilotType, PilotType) \
  FIELD(44, ::simkit::PlayerRef, PlayerRef) \
  FIELD(48, ::simkit::QBoolean, IsAiming) \
  FIELD(52, ::Sim::RobotType, RobotType) \
  FIELD(56, ::Sim::AssetRefRobotSpec, RobotSpec) \
  FIELD(64, ::simkit::EntityRef, EntityRef) \
  FIELD(72, ::simkit::FP, AimingAngle) \
  FIELD(80, ::simkit::FP, AimingDistance) \
  FIELD(88, ::simkit::FP, AimingGuideSize) \
  FIELD(96, ::simkit::FP, FireStateAngle) \
  FIELD(104, ::simkit::FP, FireStateDistance) \
  FIELD(112, ::simkit::FP, FireStateTime) \
  FIELD(120, ::simkit::FP, HealKitTime) \
  FIELD(128, ::simkit::FP, PilotPassiveSkillCooldown) \
  FIELD(136, ::simkit::FP, PilotSkillCooldown) \
  FIELD(144, ::simkit::FP, RobotAttackCooldown) \
  FIELD(152, ::simkit::FP, RobotSkillCooldown) \
  FIELD(160, ::simkit::FP, RotationLockTime) \
  FIELD(168, ::simkit::FP, UpperAngle) \
  FIELD(176, ::simkit::FP, UpperRelativeAngle) \
  FIELD(184, ::simkit::FP, UpperTargetAngle) \
  FIELD(192, ::simkit::FP, UpperTargetTime) \
  ARRAY(200, ::Sim::ItemRootData, ItemRootDatas, 2) \
  FIELD(248, ::Sim::BotData, BotData)

// A human or bot player; its entity also carries a Character. Cooldowns are fractions falling from
// 1 to 0; times are seconds; angles radians.
struct Player {
  // The size depends on the embedded records: two ItemRootData of 24 bytes take 200 to 248, and
  // BotData fills the remaining 168. Growing either one changes the offsets or the total here.
  SIMKIT_RECORD(Player, SIM_PLAYER_FIELDS, 416, 163)
};
SIMKIT_CHECK_LAYOUT(Player);

}  // namespace Sim
