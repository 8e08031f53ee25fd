/*
 * Names the states, kinds and effects that the components, events and content checks exchange as
 * plain numbers. Several enumerations are tied to each other by value, so a number added to one
 * may need its twin in another. Where a list starts at 1, a zeroed field matches none of its
 * members.
 */
#pragma once
// The simulation's enumerations. All are 32-bit; names and values are shared with the client and
// with stored data, so they never change.
#include <cstdint>

namespace Sim {

enum class AimingGuideType : int32_t { Line = 1, Arc = 2, Curve = 3 };

// The drop alerts equal the first three ItemType values, and the pick alerts are those plus 3:
// PilotPower is 2, DropPilotPower 2 and PickPilotPower 5.
enum class AlertType : int32_t {
  DropShield = 0, DropRobotPower = 1, DropPilotPower = 2, PickShield = 3,
  PickRobotPower = 4, PickPilotPower = 5, MultiKill = 6, Showdown = 7,
};

enum class BotState : int32_t { Roaming = 0, Following = 1, Farming = 2, PathfindErrorPrevent = 3 };

// The rule states are negative, which keeps them clear of the numbers shared with SkillEventType.
enum class CharacterBuffType : int32_t {
  None = 0,
  // States of the rules, not buffs of a skill.
  HoldPosition = -10000, IgnoreTrain = -9999, Disappear = -9998, PowerUp = -9997,
  PowerCrown = -9996, SpeedsterSpecial = -9995, MarineSkillState = -9994,
  // Buffs numbered like their SkillEventType.
  DOTAttack = 4, BonusHP = 101, BonusDamage = 102, MoveSpeed = 103, RobotBonusDamage = 107,
  ReduceDamage = 111, Invincible = 112, ReduceKnockback = 121, Stun = 151, Petrification = 153,
  Fascination = 999, CannoneerPassive = 5002, SpeedsterPassive1 = 5005, SpeedsterPassive2 = 5006,
  MarinePassive = 5008, SniperSpecial = 5009, SniperPassive = 5010, MedusaPassive = 6001,
  BomberPassive = 6006, VampirePassive = 6007, WerewolfSpecial = 6008, WerewolfPassive = 6009,
  SuccubusSpecial = 6010, SuccubusPassive = 6011,
};

enum class CharacterEventType : int32_t { UseHealKit = 0, DangerZoneHurt = 1, CreateContainer = 2, DestroyContainer = 3 };

enum class CharacterType : int32_t { Normal = 0, Object = 1 };

enum class EffectType : int32_t {
  None = 0, SharpshooterAttackHit = 1, GuardianAttackHit = 2, CannoneerAttackExplosion = 3,
  StarExplosion = 4, BomberSkillExplosion = 5, MedusaPassiveSkill = 6, Poison = 7, Slow = 8,
  PowerCrown = 9, VampireSkillHit = 10, Slash = 11, SuccubusSkillHit = 12, SuccubusBuff = 13,
  MarineSkillHit = 14, SniperAttackHit = 15,
};

enum class ExtraType : int32_t { None = 0, BomberSkill = 1 };

// Not interchangeable with PlayerEventType by cast: RobotSkill is 2 here and 1 there, PilotSkill 4
// here and 2 there.
enum class FireState : int32_t { None = 0, RobotAttack = 1, RobotSkill = 2, RobotPassive = 3, PilotSkill = 4, PilotPassive = 5 };

enum class GameMode : int32_t { Tutorial = 0, Solo = 1 };

enum class GameState : int32_t { Ready = 0, Playing = 1 };

// The values are separate bits, so 3 can stand for both buttons at once; a further button would
// need 4, not 3.
enum class InputButtons : int32_t { Fire = 1, HealKit = 2 };

enum class ItemType : int32_t { Shield = 0, RobotPower = 1, PilotPower = 2, HealKit = 3, PowerCrown = 4 };

// Shares 0 and 1 with BotState, but 2 means Action here and Farming there.
enum class NPCState : int32_t { Roaming = 0, Following = 1, Action = 2 };

enum class NPCType : int32_t { RobotPowerNPC = 1, PilotPowerNPC = 2, ShieldNPC = 3, BossNPC = 4 };

enum class PenetrateType : int32_t { None = 0, Character = 1, All = 2 };

enum class PilotType : int32_t { Medusa = 1, Frank = 2, Bomber = 3, Vampire = 4, Werewolf = 5, Succubus = 6 };

enum class PlayerEventType : int32_t { RobotAttack = 0, RobotSkill = 1, PilotSkill = 2, UseHealKit = 3 };

enum class ProjectileType : int32_t { Straight = 0, Homing = 1, CurveByLifeTime = 2, CurveBySpeed = 3 };

// The ranks below Senior are negative, so a zeroed value reads as Senior.
enum class RankClass : int32_t { Rookie = -2, Beginner = -1, Senior = 0 };

// The content checks repeat these numbers in their robot table, as they do those of PilotType for
// pilots; keep them in step.
enum class RobotType : int32_t {
  Sharpshooter = 101, Cannoneer = 102, Guardian = 103, Speedster = 104, Marine = 105, Sniper = 106,
};

// An effect that has a CharacterBuffType member shares its number, such as Stun with 151. Attack,
// Heal, Lay, SourcePercentHeal and Knockback have no such twin. The content checks treat a new
// value as a buff unless told otherwise.
enum class SkillEventType : int32_t {
  None = 0, Attack = 1, Heal = 2, Lay = 3, DOTAttack = 4, SourcePercentHeal = 5,
  BonusHP = 101, BonusDamage = 102, MoveSpeed = 103, RobotBonusDamage = 107, ReduceDamage = 111,
  Invincible = 112, ReduceKnockback = 121, Stun = 151, Knockback = 152, Petrification = 153,
  Fascination = 999, CannoneerPassive = 5002, SpeedsterPassive1 = 5005, SpeedsterPassive2 = 5006,
  MarinePassive = 5008, SniperSpecial = 5009, SniperPassive = 5010, MedusaPassive = 6001,
  BomberPassive = 6006, VampirePassive = 6007, WerewolfSpecial = 6008, WerewolfPassive = 6009,
  SuccubusSpecial = 6010, SuccubusPassive = 6011,
};

enum class SubObjectType : int32_t { None = 0, BomberSkill = 1, BomberPassive = 2 };

enum class TrainType : int32_t { Head = 0, Normal = 1 };

// The steps run in sequence, and each NPC encounter takes three: approach, talk, battle. Encounter
// n starts at 4n - 1, so the second starts at 7, and a step inserted midway would renumber the
// rest.
enum class TutorialStep : int32_t {
  Move = 0, RobotPowerItemPick = 1, Attack = 2, NPCDoorApproch_1 = 3, NPCTalk_1 = 4,
  NPCBattle_1 = 5, PilotPowerItemPick = 6, NPCDoorApproch_2 = 7, NPCTalk_2 = 8, NPCBattle_2 = 9,
  ShieldItemPick = 10, NPCDoorApproch_3 = 11, NPCTalk_3 = 12, NPCBattle_3 = 13,
  DiamondItemPick = 14, EndDoorApproch = 15, End = 16,
};

}  // namespace Sim
