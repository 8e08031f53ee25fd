// Buffs and the state queries of a character.
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/BuffPassCursor.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillSpec.h"

namespace Sim::Characters {

using simkit::EntityRef;
using simkit::FP;
using simkit::HeapList;

namespace {

constexpr FP kPowerCrownSpeed = FP::FromRaw(32768);  // +0.5
constexpr FP kWaterSlowdown = FP::FromRaw(13107);    // -0.2 in water without MarinePassive

HeapList<CharacterBuff> ListOf(Frame& frame, const Character& self) { return frame.ResolveList(self.Buffs()); }

// The most recently added entry that `match` accepts, or null.
template <class Match>
CharacterBuff* FindLast(HeapList<CharacterBuff> list, Match match) {
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    if (match(list[i])) return &list[i];
  }
  return nullptr;
}

CharacterBuff* FindLastOfType(HeapList<CharacterBuff> list, CharacterBuffType type) {
  return FindLast(list, [type](const CharacterBuff& b) { return b.Type == type; });
}

template <class... Types>
bool AnyOf(HeapList<CharacterBuff> list, Types... types) {
  for (const CharacterBuff& b : list) {
    if (((b.Type == types) || ...)) return true;
  }
  return false;
}

template <class Match>
void RemoveWhere(Frame& frame, EntityRef self, Match match) {
  const Character* c = frame.TryGet<Character>(self);
  if (!c) return;
  HeapList<CharacterBuff> list = ListOf(frame, *c);
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    if (match(list[i])) RemoveBuffAt(frame, self, i);
  }
}

}  // namespace

BuffPassCursor*& ActiveBuffPassCursor() {
  static thread_local BuffPassCursor* cursor = nullptr;
  return cursor;
}

bool AddBuff(Frame& frame, EntityRef self, CharacterBuffType type, EntityRef source, simkit::NullableFP time, FP value) {
  const Character* c = frame.TryGet<Character>(self);
  if (!c) return false;
  CharacterBuff buff{};
  buff.Type = type;
  buff.Source = source;
  buff.Value = value;
  buff.Time = time;
  if (!ListOf(frame, *c).Add(buff)) return false;
  OnBuffAdded(frame, self);
  return true;
}

void OnBuffAdded(Frame& frame, EntityRef self) {
  const Character* c = frame.TryGet<Character>(self);
  if (!c || !frame.Has<Player>(self)) return;
  if (!IsStunned(frame, *c) || !IsStunable(frame, *c)) return;
  RemoveBuff(frame, self, CharacterBuffType::SniperSpecial);
  RemoveBuff(frame, self, CharacterBuffType::SpeedsterSpecial);
  frame.Get<Player>(self).FireState = FireState::None;  // the player pass runs the state exit
}

void RemoveBuff(Frame& frame, EntityRef self, CharacterBuffType type) {
  RemoveWhere(frame, self, [type](const CharacterBuff& b) { return b.Type == type; });
}

void RemoveBuff(Frame& frame, EntityRef self, CharacterBuffType type, EntityRef source) {
  RemoveWhere(frame, self, [type, source](const CharacterBuff& b) { return b.Type == type && b.Source == source; });
}

void RemoveBuffAt(Frame& frame, EntityRef self, int32_t index) {
  const Character* c = frame.TryGet<Character>(self);
  if (!c) return;
  ListOf(frame, *c).RemoveAt(index);
  if (BuffPassCursor* cursor = ActiveBuffPassCursor()) cursor->OnRemoved(c->BuffsPtr, index);
}

bool IsBuffExists(Frame& frame, const Character& self, CharacterBuffType type) {
  return FindLastOfType(ListOf(frame, self), type) != nullptr;
}

bool TryGetBuff(Frame& frame, const Character& self, CharacterBuffType type, CharacterBuff*& buff) {
  buff = FindLastOfType(ListOf(frame, self), type);
  return buff != nullptr;
}

bool TryGetBuff(Frame& frame, const Character& self, CharacterBuffType type, EntityRef source, CharacterBuff*& buff) {
  buff = FindLast(ListOf(frame, self), [type, source](const CharacterBuff& b) { return b.Type == type && b.Source == source; });
  return buff != nullptr;
}

bool IsStunned(Frame& frame, const Character& self) {
  return AnyOf(ListOf(frame, self), CharacterBuffType::Stun, CharacterBuffType::Petrification);
}

bool IsStunable(Frame& frame, const Character& self) { return !AnyOf(ListOf(frame, self), CharacterBuffType::Invincible); }

bool IsMoveable(Frame& frame, const Character& self) {
  using T = CharacterBuffType;
  return !AnyOf(ListOf(frame, self), T::HoldPosition, T::Disappear, T::Stun, T::Petrification, T::Fascination,
                T::SniperSpecial);
}

bool IsSkillCastable(Frame& frame, const Character& self, const SkillSpec* skillSpec, FireState fireState) {
  using T = CharacterBuffType;
  const HeapList<CharacterBuff> list = ListOf(frame, self);
  // The Sniper's scope toggles off with the same skill that put it on.
  if (fireState == FireState::RobotSkill && AnyOf(list, T::SniperSpecial)) return true;
  if (skillSpec && self.InWater && !skillSpec->UnderwaterAct) return false;
  return !AnyOf(list, T::Disappear, T::Stun, T::Petrification, T::Fascination, T::SuccubusSpecial);
}

bool IsCollidable(Frame& frame, const Character& self) { return !AnyOf(ListOf(frame, self), CharacterBuffType::Disappear); }

bool IsLockCooldown(Frame& frame, const Character& self, FireState fireState) {
  if (fireState != FireState::RobotSkill) return false;
  if (AnyOf(ListOf(frame, self), CharacterBuffType::SpeedsterSpecial)) return true;
  const Player* player = frame.TryGet<Player>(self.EntityRef);
  return player && player->RobotType == RobotType::Speedster && player->FireState == FireState::RobotSkill;
}

FP GetMoveSpeedMultiplier(Frame& frame, const Character& self) {
  const HeapList<CharacterBuff> list = ListOf(frame, self);
  FP multiplier = simkit::FPConst::_1;
  bool marine = false;
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    const CharacterBuff& b = list[i];
    switch (b.Type) {
      case CharacterBuffType::PowerCrown:
        multiplier += kPowerCrownSpeed;
        break;
      case CharacterBuffType::SpeedsterSpecial:
        if (const CharacterBuff* bonus = FindLastOfType(list, CharacterBuffType::SpeedsterPassive1)) multiplier += bonus->Value;
        break;
      case CharacterBuffType::MarinePassive:
        if (self.InWater) multiplier += b.Value;
        marine = true;
        break;
      case CharacterBuffType::MoveSpeed:
        multiplier += b.Value;
        break;
      default:
        break;
    }
  }
  if (self.InWater && !marine) multiplier -= kWaterSlowdown;
  return multiplier;
}

FP GetBonusHPMultiplier(Frame& frame, const Character& self) {
  FP multiplier = simkit::FPConst::_1;
  for (const CharacterBuff& b : ListOf(frame, self)) {
    if (b.Type == CharacterBuffType::BonusHP) multiplier += b.Value;
  }
  return multiplier;
}

bool IsVisible(Frame& frame, const Character& self, const Character* target) {
  if (!target || target->IsDead) return false;
  if (target->EntityRef == self.EntityRef) return true;
  if (target->ForceVisibleTime > FP{}) return true;
  if (target->BushIndex > 0) {
    if (self.BushIndex != target->BushIndex) return false;
    const simkit::Transform2D* a = frame.TryGet<simkit::Transform2D>(self.EntityRef);
    const simkit::Transform2D* b = frame.TryGet<simkit::Transform2D>(target->EntityRef);
    // Without both places there is no distance to be within.
    if (!a || !b || !simkit::FPVector2::DistanceAtMost(a->Position, b->Position, Consts::BushSightRadius)) return false;
  }
  if (target->BuildingIndex > 0 && self.BuildingIndex != target->BuildingIndex) return false;
  return true;
}

}  // namespace Sim::Characters
