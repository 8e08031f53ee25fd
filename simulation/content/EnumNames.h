#pragma once
// Names of the enumerations that content files use. A content value is the member's name or its
// number; anything else is refused.
#include <span>
#include <string_view>

#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/View.h"
#include "simulation/model/Enums.h"

namespace Sim::Content {

template <class E>
struct EnumMember {
  std::string_view Name;
  E Value;
};

// The members of E, in declaration order (defined for each enumeration content uses).
template <class E>
std::span<const EnumMember<E>> EnumMembers();

template <>
inline std::span<const EnumMember<AimingGuideType>> EnumMembers<AimingGuideType>() {
  static constexpr EnumMember<AimingGuideType> members[] = {
      {"Line", AimingGuideType::Line},
      {"Arc", AimingGuideType::Arc},
      {"Curve", AimingGuideType::Curve},
  };
  return members;
}

template <>
inline std::span<const EnumMember<BotState>> EnumMembers<BotState>() {
  static constexpr EnumMember<BotState> members[] = {
      {"Roaming", BotState::Roaming},
      {"Following", BotState::Following},
      {"Farming", BotState::Farming},
      {"PathfindErrorPrevent", BotState::PathfindErrorPrevent},
  };
  return members;
}

template <>
inline std::span<const EnumMember<CharacterBuffType>> EnumMembers<CharacterBuffType>() {
  static constexpr EnumMember<CharacterBuffType> members[] = {
      {"None", CharacterBuffType::None},
      {"HoldPosition", CharacterBuffType::HoldPosition},
      {"IgnoreTrain", CharacterBuffType::IgnoreTrain},
      {"Disappear", CharacterBuffType::Disappear},
      {"PowerUp", CharacterBuffType::PowerUp},
      {"PowerCrown", CharacterBuffType::PowerCrown},
      {"SpeedsterSpecial", CharacterBuffType::SpeedsterSpecial},
      {"MarineSkillState", CharacterBuffType::MarineSkillState},
      {"DOTAttack", CharacterBuffType::DOTAttack},
      {"BonusHP", CharacterBuffType::BonusHP},
      {"BonusDamage", CharacterBuffType::BonusDamage},
      {"MoveSpeed", CharacterBuffType::MoveSpeed},
      {"RobotBonusDamage", CharacterBuffType::RobotBonusDamage},
      {"ReduceDamage", CharacterBuffType::ReduceDamage},
      {"Invincible", CharacterBuffType::Invincible},
      {"ReduceKnockback", CharacterBuffType::ReduceKnockback},
      {"Stun", CharacterBuffType::Stun},
      {"Petrification", CharacterBuffType::Petrification},
      {"Fascination", CharacterBuffType::Fascination},
      {"CannoneerPassive", CharacterBuffType::CannoneerPassive},
      {"SpeedsterPassive1", CharacterBuffType::SpeedsterPassive1},
      {"SpeedsterPassive2", CharacterBuffType::SpeedsterPassive2},
      {"MarinePassive", CharacterBuffType::MarinePassive},
      {"SniperSpecial", CharacterBuffType::SniperSpecial},
      {"SniperPassive", CharacterBuffType::SniperPassive},
      {"MedusaPassive", CharacterBuffType::MedusaPassive},
      {"BomberPassive", CharacterBuffType::BomberPassive},
      {"VampirePassive", CharacterBuffType::VampirePassive},
      {"WerewolfSpecial", CharacterBuffType::WerewolfSpecial},
      {"WerewolfPassive", CharacterBuffType::WerewolfPassive},
      {"SuccubusSpecial", CharacterBuffType::SuccubusSpecial},
      {"SuccubusPassive", CharacterBuffType::SuccubusPassive},
  };
  return members;
}

template <>
inline std::span<const EnumMember<CharacterType>> EnumMembers<CharacterType>() {
  static constexpr EnumMember<CharacterType> members[] = {
      {"Normal", CharacterType::Normal},
      {"Object", CharacterType::Object},
  };
  return members;
}

template <>
inline std::span<const EnumMember<ExtraType>> EnumMembers<ExtraType>() {
  static constexpr EnumMember<ExtraType> members[] = {
      {"None", ExtraType::None},
      {"BomberSkill", ExtraType::BomberSkill},
  };
  return members;
}

template <>
inline std::span<const EnumMember<FireState>> EnumMembers<FireState>() {
  static constexpr EnumMember<FireState> members[] = {
      {"None", FireState::None},
      {"RobotAttack", FireState::RobotAttack},
      {"RobotSkill", FireState::RobotSkill},
      {"RobotPassive", FireState::RobotPassive},
      {"PilotSkill", FireState::PilotSkill},
      {"PilotPassive", FireState::PilotPassive},
  };
  return members;
}

template <>
inline std::span<const EnumMember<ItemType>> EnumMembers<ItemType>() {
  static constexpr EnumMember<ItemType> members[] = {
      {"Shield", ItemType::Shield},
      {"RobotPower", ItemType::RobotPower},
      {"PilotPower", ItemType::PilotPower},
      {"HealKit", ItemType::HealKit},
      {"PowerCrown", ItemType::PowerCrown},
  };
  return members;
}

template <>
inline std::span<const EnumMember<NPCState>> EnumMembers<NPCState>() {
  static constexpr EnumMember<NPCState> members[] = {
      {"Roaming", NPCState::Roaming},
      {"Following", NPCState::Following},
      {"Action", NPCState::Action},
  };
  return members;
}

template <>
inline std::span<const EnumMember<NPCType>> EnumMembers<NPCType>() {
  static constexpr EnumMember<NPCType> members[] = {
      {"RobotPowerNPC", NPCType::RobotPowerNPC},
      {"PilotPowerNPC", NPCType::PilotPowerNPC},
      {"ShieldNPC", NPCType::ShieldNPC},
      {"BossNPC", NPCType::BossNPC},
  };
  return members;
}

template <>
inline std::span<const EnumMember<PenetrateType>> EnumMembers<PenetrateType>() {
  static constexpr EnumMember<PenetrateType> members[] = {
      {"None", PenetrateType::None},
      {"Character", PenetrateType::Character},
      {"All", PenetrateType::All},
  };
  return members;
}

template <>
inline std::span<const EnumMember<PilotType>> EnumMembers<PilotType>() {
  static constexpr EnumMember<PilotType> members[] = {
      {"Medusa", PilotType::Medusa},
      {"Frank", PilotType::Frank},
      {"Bomber", PilotType::Bomber},
      {"Vampire", PilotType::Vampire},
      {"Werewolf", PilotType::Werewolf},
      {"Succubus", PilotType::Succubus},
  };
  return members;
}

template <>
inline std::span<const EnumMember<ProjectileType>> EnumMembers<ProjectileType>() {
  static constexpr EnumMember<ProjectileType> members[] = {
      {"Straight", ProjectileType::Straight},
      {"Homing", ProjectileType::Homing},
      {"CurveByLifeTime", ProjectileType::CurveByLifeTime},
      {"CurveBySpeed", ProjectileType::CurveBySpeed},
  };
  return members;
}

template <>
inline std::span<const EnumMember<RobotType>> EnumMembers<RobotType>() {
  static constexpr EnumMember<RobotType> members[] = {
      {"Sharpshooter", RobotType::Sharpshooter},
      {"Cannoneer", RobotType::Cannoneer},
      {"Guardian", RobotType::Guardian},
      {"Speedster", RobotType::Speedster},
      {"Marine", RobotType::Marine},
      {"Sniper", RobotType::Sniper},
  };
  return members;
}

template <>
inline std::span<const EnumMember<SkillEventType>> EnumMembers<SkillEventType>() {
  static constexpr EnumMember<SkillEventType> members[] = {
      {"None", SkillEventType::None},
      {"Attack", SkillEventType::Attack},
      {"Heal", SkillEventType::Heal},
      {"Lay", SkillEventType::Lay},
      {"DOTAttack", SkillEventType::DOTAttack},
      {"SourcePercentHeal", SkillEventType::SourcePercentHeal},
      {"BonusHP", SkillEventType::BonusHP},
      {"BonusDamage", SkillEventType::BonusDamage},
      {"MoveSpeed", SkillEventType::MoveSpeed},
      {"RobotBonusDamage", SkillEventType::RobotBonusDamage},
      {"ReduceDamage", SkillEventType::ReduceDamage},
      {"Invincible", SkillEventType::Invincible},
      {"ReduceKnockback", SkillEventType::ReduceKnockback},
      {"Stun", SkillEventType::Stun},
      {"Knockback", SkillEventType::Knockback},
      {"Petrification", SkillEventType::Petrification},
      {"Fascination", SkillEventType::Fascination},
      {"CannoneerPassive", SkillEventType::CannoneerPassive},
      {"SpeedsterPassive1", SkillEventType::SpeedsterPassive1},
      {"SpeedsterPassive2", SkillEventType::SpeedsterPassive2},
      {"MarinePassive", SkillEventType::MarinePassive},
      {"SniperSpecial", SkillEventType::SniperSpecial},
      {"SniperPassive", SkillEventType::SniperPassive},
      {"MedusaPassive", SkillEventType::MedusaPassive},
      {"BomberPassive", SkillEventType::BomberPassive},
      {"VampirePassive", SkillEventType::VampirePassive},
      {"WerewolfSpecial", SkillEventType::WerewolfSpecial},
      {"WerewolfPassive", SkillEventType::WerewolfPassive},
      {"SuccubusSpecial", SkillEventType::SuccubusSpecial},
      {"SuccubusPassive", SkillEventType::SuccubusPassive},
  };
  return members;
}

template <>
inline std::span<const EnumMember<SubObjectType>> EnumMembers<SubObjectType>() {
  static constexpr EnumMember<SubObjectType> members[] = {
      {"None", SubObjectType::None},
      {"BomberSkill", SubObjectType::BomberSkill},
      {"BomberPassive", SubObjectType::BomberPassive},
  };
  return members;
}

template <>
inline std::span<const EnumMember<TrainType>> EnumMembers<TrainType>() {
  static constexpr EnumMember<TrainType> members[] = {
      {"Head", TrainType::Head},
      {"Normal", TrainType::Normal},
  };
  return members;
}

template <>
inline std::span<const EnumMember<simkit::PhysicsBodyKind>> EnumMembers<simkit::PhysicsBodyKind>() {
  static constexpr EnumMember<simkit::PhysicsBodyKind> members[] = {
      {"Dynamic", simkit::PhysicsBodyKind::Dynamic},
      {"Kinematic", simkit::PhysicsBodyKind::Kinematic},
  };
  return members;
}

template <>
inline std::span<const EnumMember<simkit::ViewBindMode>> EnumMembers<simkit::ViewBindMode>() {
  static constexpr EnumMember<simkit::ViewBindMode> members[] = {
      {"Verified", simkit::ViewBindMode::Verified},
      {"Predicted", simkit::ViewBindMode::Predicted},
  };
  return members;
}

}  // namespace Sim::Content
