// Damage, healing, death and knockback of a character.
#include <algorithm>

#include "platform/simkit/FrameContext.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "platform/simkit/View.h"
#include "simulation/model/Frame.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"

namespace Sim::Characters {

using simkit::EntityRef;
using simkit::FP;
using simkit::HeapList;
using simkit::NullableFP;

namespace {

constexpr FP kPowerCrownBonus = FP::FromRaw(13107);         // +0.2 per PowerCrown buff
constexpr FP kMedusaPoisonTime = FP::FromRaw(98304);        // 1.5 s
constexpr FP kReviveVanishTime = FP::FromRaw(262144);       // 4 s
constexpr FP kCannoneerStillTime = simkit::FPConst::_1;     // seconds stood still before the bonus
constexpr int32_t kMultiKillCount = 5;

// 1.2, 1.5 and 2.0 for power levels 2, 3 and 4; 1 for any other level.
FP PowerFactor(int16_t level) {
  switch (level) {
    case 2: return FP::FromRaw(78643);
    case 3: return FP::FromRaw(98304);
    case 4: return FP::FromRaw(131072);
    default: return simkit::FPConst::_1;
  }
}

const CharacterBuff* LastOfType(HeapList<CharacterBuff> list, CharacterBuffType type) {
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    if (list[i].Type == type) return &list[i];
  }
  return nullptr;
}

// The value of the source's most recent `passive` buff when the source is a player whose pilot
// passive is ready; the cooldown then starts. Each later buff of the kind would meet the cooldown
// just set, so only the most recent one can act.
bool TakePilotPassive(Frame& frame, EntityRef source, CharacterBuffType passive, FP& value) {
  Player* player = frame.TryGet<Player>(source);
  const Character* character = frame.TryGet<Character>(source);
  if (!player || !character) return false;
  const CharacterBuff* buff = LastOfType(frame.ResolveList(character->Buffs()), passive);
  if (!buff || player->PilotPassiveSkillCooldown > FP{}) return false;
  player->PilotPassiveSkillCooldown = simkit::FPConst::_1;
  value = buff->Value;
  return true;
}

void SetColliderLayer(Frame& frame, EntityRef entity, int32_t layer) {
  if (auto* collider = frame.TryGet<simkit::PhysicsCollider2D>(entity)) collider->Layer = layer;
}

// A cargo container's share of OnDamaged: no reductions, shields, visibility or credit.
void DamageContainer(Frame& frame, EntityRef self, EntityRef source, int64_t damage) {
  Character& c = frame.Get<Character>(self);
  frame.Events().CharacterDamaged(self, source, ClampToInt32(damage));
  c.HP = ClampToInt32(c.HP - damage);
  if (c.HP > 0) return;
  if (!frame.Has<Train>(self)) {
    frame.Destroy(self);
    return;
  }
  _globals_& g = *frame.Global();
  g.TrainContainerNumber = 0;
  g.CreateContainerSkipCount = 0;
  SetColliderLayer(frame, self, simkit::PhysicsLayers::Car);
  frame.Events().CharacterEvent(self, CharacterEventType::DestroyContainer);
  const simkit::Transform2D* transform = frame.TryGet<simkit::Transform2D>(self);
  frame.Signals().OnContainerDestroy(source, transform ? *transform : simkit::Transform2D{});
  frame.Remove<Character>(self);  // the car runs on without its cargo
}

// A lethal hit on a character holding BomberPassive: it vanishes for 4 s, leaves a revive bomb and
// comes back with a quarter of its hit points.
void Revive(Frame& frame, EntityRef self, FP bombDamage) {
  const bool vanished = AddBuff(frame, self, CharacterBuffType::Disappear, self, NullableFP::Of(kReviveVanishTime), FP{});
  const simkit::Transform2D* transform = frame.TryGet<simkit::Transform2D>(self);
  if (frame.Has<Player>(self) && transform && frame.Has<simkit::PhysicsCollider2D>(self)) {
    SkillAction bomb{};
    bomb.EventType = SkillEventType::Attack;
    bomb.Value = bombDamage;
    CreateSubObject(frame, self, std::span<const SkillAction>(&bomb, 1), SubObjectType::BomberPassive, transform->Position);
    // Without the Disappear buff nothing would put the collider back on layer 8: it stays.
    if (vanished) SetColliderLayer(frame, self, simkit::PhysicsLayers::NoCollision);
  }
  Character& c = frame.Get<Character>(self);
  c.HP = c.MaxHP / 4;
  RemoveBuff(frame, self, CharacterBuffType::BomberPassive);
}

void Die(Frame& frame, EntityRef self, EntityRef source) {
  frame.Get<Character>(self).IsDead = true;

  FP vampire;
  if (TakePilotPassive(frame, source, CharacterBuffType::VampirePassive, vampire)) {
    SkillAction heal{};
    heal.EventType = SkillEventType::Heal;
    heal.Value = MulSaturated(vampire, FP::FromInt(frame.Get<Character>(source).MaxHP));
    ProcessSkillActions(frame, source, source, std::span<const SkillAction>(&heal, 1));
  }

  if (Player* player = frame.TryGet<Player>(self)) {
    // A state the player pass has not seen end yet (a stun just before the death) exits too.
    const FireState exiting = player->FireStatePrevious != FireState::None ? player->FireStatePrevious : player->FireState;
    if (exiting != FireState::None) {
      if (const Robots::Base* robot = Robots::Get(player->RobotType)) robot->OnStateExit(frame, self, exiting);
      player = frame.TryGet<Player>(self);
      if (player) {
        if (const Pilots::Base* pilot = Pilots::Get(player->PilotType)) pilot->OnStateExit(frame, self, exiting);
      }
      player = frame.TryGet<Player>(self);
      if (player) player->FireState = player->FireStatePrevious = FireState::None;
    }
    if (player) {
      player->Rank = ClampToInt16(static_cast<int64_t>(Utilities::GetRemainCharacterCount(frame)) + 1);
      frame.Events().PlayerDestroyEvent(self, source);
      const int32_t remaining = Utilities::GetRemainPlayerCount(frame);
      if (remaining == 2) {
        frame.Events().AlertEvent(EntityRef::None(), AlertType::Showdown);
      } else if (remaining <= 1) {
        Utilities::FinishGame(frame);
      }
    }
  }

  if (!source.IsNone()) {
    if (Player* killer = frame.TryGet<Player>(source)) {
      killer->KillCount = ClampToInt16(static_cast<int64_t>(killer->KillCount) + 1);
      if (killer->KillCount == kMultiKillCount) frame.Events().AlertEvent(source, AlertType::MultiKill);
    }
  }

  Character& c = frame.Get<Character>(self);
  auto buffs = c.Buffs();
  frame.FreeList(buffs);
  c.Buffs(buffs);
  frame.Remove<simkit::PhysicsCollider2D>(self);
  frame.Remove<simkit::PhysicsBody2D>(self);
  frame.Remove<simkit::View>(self);

  frame.Events().CharacterDestroyEvent(self, source);
  frame.Signals().OnCharacterDestroy(self);
}

}  // namespace

FP GetAmplifiedDamage(Frame& frame, const Character& self, FP damage, FireState fireState) {
  FP amplifier = fireState == FireState::RobotAttack ? PowerFactor(self.RobotPowerLevel)
                 : fireState == FireState::PilotSkill ? PowerFactor(self.PilotPowerLevel)
                                                      : simkit::FPConst::_1;
  const HeapList<CharacterBuff> list = frame.ResolveList(self.Buffs());
  const bool robotAttack = fireState == FireState::RobotAttack;
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    const CharacterBuff& b = list[i];
    switch (b.Type) {
      case CharacterBuffType::PowerCrown:
        amplifier += kPowerCrownBonus;
        break;
      case CharacterBuffType::BonusDamage:
        amplifier += b.Value;
        break;
      case CharacterBuffType::RobotBonusDamage:
        if (robotAttack || fireState == FireState::RobotSkill) amplifier += b.Value;
        break;
      case CharacterBuffType::CannoneerPassive:
        if (robotAttack && b.SubTime >= kCannoneerStillTime) amplifier += b.Value;
        break;
      case CharacterBuffType::SniperSpecial:
        if (robotAttack) amplifier += b.Value;
        break;
      case CharacterBuffType::SniperPassive:
        if (self.BushIndex >= 1) amplifier += b.Value;
        break;
      case CharacterBuffType::WerewolfSpecial:
        // SubTime is the stack count 0 to 4.
        if (robotAttack) amplifier += MulSaturated(b.Value, b.SubTime + simkit::FPConst::_1);
        break;
      default:
        break;
    }
  }
  return MulSaturated(amplifier, damage);
}

FP GetCalculatedDamage(Frame& frame, const Character& self, EntityRef source, FP damage) {
  FP multiplier = simkit::FPConst::_1;
  const HeapList<CharacterBuff> list = frame.ResolveList(self.Buffs());
  for (int32_t i = list.Count() - 1; i >= 0; --i) {
    const CharacterBuff& b = list[i];
    if (b.Type == CharacterBuffType::ReduceDamage) {
      multiplier -= b.Value;
    } else if (b.Type == CharacterBuffType::SpeedsterSpecial) {
      if (const CharacterBuff* reduction = LastOfType(list, CharacterBuffType::SpeedsterPassive2)) multiplier -= reduction->Value;
    } else if (b.Type == CharacterBuffType::SuccubusSpecial) {
      if (const Character* author = frame.TryGet<Character>(source)) {
        if (const CharacterBuff* bonus = LastOfType(frame.ResolveList(author->Buffs()), CharacterBuffType::SuccubusPassive))
          multiplier += bonus->Value;
      }
    } else if (b.Type == CharacterBuffType::Invincible) {
      return FP{};
    }
  }
  // Reductions beyond 100 % never heal.
  if (multiplier <= FP{}) return FP{};
  return MulSaturated(multiplier, damage);
}

void OnDamaged(Frame& frame, EntityRef self, EntityRef source, int32_t value) {
  const Character* target = frame.TryGet<Character>(self);
  if (!target || target->IsDead) return;
  // A container already broken is not broken again (one crown per container).
  if (target->Type == CharacterType::Object && target->HP <= 0) return;
  // Kept in 64 bits until stored: a huge hit must not wrap around into healing.
  const int64_t damage = RoundToInt(GetCalculatedDamage(frame, *target, source, FP::FromInt(value)));

  if (target->Type == CharacterType::Object) {
    DamageContainer(frame, self, source, damage);
    return;
  }
  if (target->Type != CharacterType::Normal) return;

  FP poison;
  if (TakePilotPassive(frame, source, CharacterBuffType::MedusaPassive, poison)) {
    AddBuff(frame, self, CharacterBuffType::DOTAttack, frame.Get<Character>(source).EntityRef,
            NullableFP::Of(kMedusaPoisonTime), poison);
    frame.Events().EffectEvent(self, EffectType::MedusaPassiveSkill, {}, {}, {});
  }

  frame.Events().CharacterDamaged(self, source, ClampToInt32(damage));
  if (damage >= 1) {
    frame.Get<Character>(self).ShieldRestoreWaitTime = FP{};
    RemoveBuff(frame, self, CharacterBuffType::SpeedsterSpecial);
  }

  Character& c = frame.Get<Character>(self);
  int64_t hp = c.HP;
  if (source.IsNone()) {
    hp -= damage;  // sourceless damage (the danger zone) ignores the shield
  } else if (c.Shield >= 1) {
    if (c.Shield >= damage) {
      c.Shield = ClampToInt32(c.Shield - damage);
    } else {
      hp -= damage - c.Shield;
      c.Shield = 0;
    }
  } else {
    hp -= damage;
  }
  c.HP = ClampToInt32(hp);
  if (!source.IsNone()) c.ForceVisibleTime = Consts::ForceVisibleTime;

  if (damage >= 1) {
    if (Player* attacker = frame.TryGet<Player>(source)) {
      // Damage taken by the shield counts; damage beyond the last hit point does not.
      attacker->TotalDamage = ClampToInt32(attacker->TotalDamage + damage + std::min<int64_t>(hp, 0));
    }
  }
  if (c.HP > 0) return;

  const Character& dying = frame.Get<Character>(self);
  if (const CharacterBuff* revive = LastOfType(frame.ResolveList(dying.Buffs()), CharacterBuffType::BomberPassive)) {
    Revive(frame, self, revive->Value);
    return;
  }
  Die(frame, self, source);
}

void OnHealed(Frame& frame, EntityRef self, EntityRef source, int32_t value) {
  Character* c = frame.TryGet<Character>(self);
  if (!c) return;
  if (c->HP != c->MaxHP) frame.Events().CharacterHealed(self, source, value);
  c = &frame.Get<Character>(self);
  c->HP = ClampToInt32(std::min<int64_t>(static_cast<int64_t>(c->HP) + value, c->MaxHP));
}

void ApplyKnockback(Frame& frame, EntityRef self, const SkillAction& action) {
  Character* c = frame.TryGet<Character>(self);
  if (!c || c->Type != CharacterType::Normal) return;
  FP amount = frame.Has<NPC>(self) || frame.Has<Train>(self) ? action.RawValue : action.Value;
  if (IsBuffExists(frame, *c, CharacterBuffType::ReduceKnockback)) amount = FP::FromRaw(amount.RawValue >> 2);
  c->KnockbackPower = Utilities::GetUp(action.CastAngle) * MulSaturated(amount, FP::FromInt(10));
}

}  // namespace Sim::Characters
