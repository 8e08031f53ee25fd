#pragma once
// The rules of a character (Sim::Character): damage, healing and death; buffs and the state
// queries; skill actions, shots and sub-objects; auto-aim.
//
// The component stays a plain fixed-layout record; its operations live here. Operations that may
// add or remove components or entities (damage, healing, buffs, actions, creation) take the
// character's entity and look the component up again after every step that can change a store, so
// no reference into a store is kept across them. Queries take the component itself.
//
// Buff lists are changed only through these functions: the buff pass of CharacterSubSystem keeps
// its place in a list across the steps it runs by watching the removals made here.
#include <array>
#include <cstdint>
#include <span>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/Enums.h"
#include "simulation/model/SkillAction.h"

namespace Sim {

class Frame;
class SkillEventSpec;
class SkillSpec;

// The actions one skill-event spec gives, in the spec's order, without allocating.
class SkillActionArray {
 public:
  static constexpr int32_t Capacity = 16;

  // Appends; more than Capacity actions is a data error and stops the match.
  void Add(const SkillAction& action);
  int32_t Count() const { return count_; }
  const SkillAction& operator[](int32_t i) const { return items_[static_cast<size_t>(i)]; }
  std::span<const SkillAction> Span() const { return {items_.data(), static_cast<size_t>(count_)}; }
  operator std::span<const SkillAction>() const { return Span(); }

 private:
  std::array<SkillAction, Capacity> items_{};
  int32_t count_ = 0;
};

namespace Characters {

// ---- damage, healing and death

// Attacker's side: damage x (the power factor of the fire state's power level + the attacker's
// damage buffs). Called when actions are built, so the attacker's state then fixes the damage.
simkit::FP GetAmplifiedDamage(Frame& frame, const Character& self, simkit::FP damage, FireState fireState);
// Target's side: damage x (1 - reductions, cut at 0; 0 while Invincible).
simkit::FP GetCalculatedDamage(Frame& frame, const Character& self, simkit::EntityRef source, simkit::FP damage);
// `value` hit points of damage from `source` (none: damage without an author, the danger zone):
// reductions, shields, revive or death with its rank, statistics, alerts and signals. Dead
// characters and characters that are neither Normal nor Object are left alone.
void OnDamaged(Frame& frame, simkit::EntityRef self, simkit::EntityRef source, int32_t value);
// Heals `value` hit points, capped at MaxHP; raises CharacterHealed (with `value`) only when HP
// was not MaxHP.
void OnHealed(Frame& frame, simkit::EntityRef self, simkit::EntityRef source, int32_t value);
// The impulse of a Knockback action: KnockbackPower = GetUp(CastAngle) x amount x 10, the amount
// quartered under ReduceKnockback. Normal characters only.
void ApplyKnockback(Frame& frame, simkit::EntityRef self, const SkillAction& action);

// ---- buffs

// Appends an entry (SubEntity none, SubTime 0) when the character has a list with room; returns
// whether it did, and then runs OnBuffAdded. A full or missing list drops the buff silently.
bool AddBuff(Frame& frame, simkit::EntityRef self, CharacterBuffType type, simkit::EntityRef source,
             simkit::NullableFP time, simkit::FP value);
// Stun interruption: a player that is stunned and stunable loses SniperSpecial and
// SpeedsterSpecial and its FireState becomes None.
void OnBuffAdded(Frame& frame, simkit::EntityRef self);
// Removes every entry of the kind (with that source), walking from the last to the first.
void RemoveBuff(Frame& frame, simkit::EntityRef self, CharacterBuffType type);
void RemoveBuff(Frame& frame, simkit::EntityRef self, CharacterBuffType type, simkit::EntityRef source);
// Removes the entry at `index` of the character's list.
void RemoveBuffAt(Frame& frame, simkit::EntityRef self, int32_t index);

bool IsBuffExists(Frame& frame, const Character& self, CharacterBuffType type);
// The most recently added entry of the kind (with that source), as a pointer into the list: writes
// through it change the entry. Valid until the list next changes.
bool TryGetBuff(Frame& frame, const Character& self, CharacterBuffType type, CharacterBuff*& buff);
bool TryGetBuff(Frame& frame, const Character& self, CharacterBuffType type, simkit::EntityRef source,
                CharacterBuff*& buff);

// ---- state queries (a character without a list answers as with an empty one)

bool IsStunned(Frame& frame, const Character& self);
bool IsStunable(Frame& frame, const Character& self);
bool IsMoveable(Frame& frame, const Character& self);
// `skillSpec` may be null (no spec to test the water rule against).
bool IsSkillCastable(Frame& frame, const Character& self, const SkillSpec* skillSpec, FireState fireState);
bool IsCollidable(Frame& frame, const Character& self);
bool IsLockCooldown(Frame& frame, const Character& self, FireState fireState);
simkit::FP GetMoveSpeedMultiplier(Frame& frame, const Character& self);
simkit::FP GetBonusHPMultiplier(Frame& frame, const Character& self);
// Whether `self` sees `target` (null: no target).
bool IsVisible(Frame& frame, const Character& self, const Character* target);

// ---- skill actions, shots and sub-objects

// The actions of `skillSpec` at the character's level for the fire state, attacks amplified.
SkillActionArray GetSkillActions(Frame& frame, const Character& self, FireState fireState, const SkillEventSpec& skillSpec);
// The player's FireStateAngle, else the transform's rotation, else 0.
simkit::FP GetCastAngle(Frame& frame, const Character& self);
// Applies the actions to the character on behalf of `source`, in order; each sees the state the
// ones before it left.
void ProcessSkillActions(Frame& frame, simkit::EntityRef self, simkit::EntityRef source, std::span<const SkillAction> actions);
// The same for a component's fixed array, copied first (the component may move meanwhile).
void ProcessSkillActions(Frame& frame, simkit::EntityRef self, simkit::EntityRef source,
                         simkit::FixedArray<const SkillAction> actions);
void ProcessSkillActions(Frame& frame, simkit::EntityRef self, simkit::EntityRef source,
                         simkit::FixedArray<SkillAction> actions);
// Spawns the skill's projectile (straight, or lobbed with `distance`) fired by the character at
// `angle`, `offset` units ahead; returns the new entity.
simkit::EntityRef CreateProjectile(Frame& frame, simkit::EntityRef self, const SkillSpec& skillSpec,
                                   std::span<const SkillAction> actions, simkit::FP angle, simkit::NullableFP distance,
                                   simkit::FP offset);
// A mine (BomberSkill) or revive bomb (BomberPassive) owned by the character at `position`; none
// for any other type.
simkit::EntityRef CreateSubObject(Frame& frame, simkit::EntityRef self, std::span<const SkillAction> actions,
                                  SubObjectType type, simkit::FPVector2 position);
// The nearest character the character sees within Consts::AutoAimRadius: its direction and
// distance. False (both 0) when there is none.
bool TryGetAutoAimData(Frame& frame, const Character& self, simkit::FP& angle, simkit::FP& outDistance);

}  // namespace Characters
}  // namespace Sim
