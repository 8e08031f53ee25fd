#include "simulation/systems/CharacterSubSystem.h"

#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/BuffPassCursor.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
using Characters::BuffPassCursor;

namespace {

constexpr FP kPoisonTick = FP::FromRaw(32768);          // 0.5 s between poison ticks
constexpr FP kRegenerationTick = FP::FromRaw(327680);   // 5 s between werewolf regenerations
constexpr FP kSpeedsterStillLimit = FP::FromRaw(32768);  // 0.5 s standing still ends the special

// Sets the pass's cursor for the duration of one step and clears it on every way out.
class CursorScope {
 public:
  explicit CursorScope(BuffPassCursor& cursor) : previous_(Characters::ActiveBuffPassCursor()) {
    Characters::ActiveBuffPassCursor() = &cursor;
  }
  ~CursorScope() { Characters::ActiveBuffPassCursor() = previous_; }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;

 private:
  BuffPassCursor* previous_;
};

// The list the pass started on, while the character still has it (a death frees it).
simkit::HeapList<CharacterBuff> ListWhilePresent(Frame& f, EntityRef entity, simkit::Ptr list) {
  const Character* c = f.TryGet<Character>(entity);
  if (!c || c->BuffsPtr != list) return {};
  return f.ResolveList(c->Buffs());
}

bool IsStill(const simkit::PhysicsBody2D& body) { return body.Velocity == FPVector2::Zero(); }

// Poison: every 0.5 s gathered in SubTime deals the entry's Value from its Source. False when the
// list went (the character died).
bool StepPoison(Frame& f, EntityRef entity, BuffPassCursor& cursor, FP dt) {
  f.ResolveList(f.Get<Character>(entity).Buffs())[cursor.Index].SubTime += dt;
  for (;;) {
    auto list = ListWhilePresent(f, entity, cursor.List);
    if (!list.IsValid()) return false;
    if (cursor.Removed) return true;
    const CharacterBuff& entry = list[cursor.Index];
    if (entry.SubTime < kPoisonTick) return true;
    const EntityRef source = entry.Source;
    const int32_t damage = ClampToInt32(RoundToInt(entry.Value));
    Characters::OnDamaged(f, entity, source, damage);
    f.Events().EffectEvent(entity, EffectType::Poison, {}, {}, {});
    list = ListWhilePresent(f, entity, cursor.List);
    if (!list.IsValid()) return false;
    if (cursor.Removed) return true;
    list[cursor.Index].SubTime -= kPoisonTick;
  }
}

// The per-kind step of the entry under the cursor. False when the list went.
bool StepEntry(Frame& f, EntityRef entity, BuffPassCursor& cursor, FP dt) {
  CharacterBuff& entry = f.ResolveList(f.Get<Character>(entity).Buffs())[cursor.Index];
  switch (entry.Type) {
    case CharacterBuffType::CannoneerPassive: {
      const auto* body = f.TryGet<simkit::PhysicsBody2D>(entity);
      entry.SubTime = body && IsStill(*body) ? entry.SubTime + dt : FP{};
      return true;
    }
    case CharacterBuffType::WerewolfPassive: {
      entry.SubTime += dt;
      if (entry.SubTime < kRegenerationTick) return true;
      entry.SubTime = FP{};
      const Character& c = f.Get<Character>(entity);
      const int32_t amount = ClampToInt32(MulSaturated(FP::FromInt(c.MaxHP), entry.Value).RawValue >> 16);
      Characters::OnHealed(f, entity, entity, amount);
      return true;
    }
    case CharacterBuffType::SpeedsterSpecial: {
      if (const auto* body = f.TryGet<simkit::PhysicsBody2D>(entity)) {
        if (IsStill(*body)) {
          entry.SubTime += dt;
          if (entry.SubTime >= kSpeedsterStillLimit) Characters::RemoveBuff(f, entity, CharacterBuffType::SpeedsterSpecial);
        } else {
          entry.SubTime = FP{};
        }
      }
      const Player* player = f.TryGet<Player>(entity);
      if (player && (player->FireState == FireState::PilotSkill || player->FireState == FireState::RobotAttack))
        Characters::RemoveBuff(f, entity, CharacterBuffType::SpeedsterSpecial);
      return true;
    }
    case CharacterBuffType::DOTAttack:
      return StepPoison(f, entity, cursor, dt);
    case CharacterBuffType::Fascination: {
      const auto* transform = f.TryGet<simkit::Transform2D>(entity);
      auto* body = f.TryGet<simkit::PhysicsBody2D>(entity);
      const auto* pull = f.TryGet<simkit::Transform2D>(entry.Source);
      if (transform && body && pull) {
        const FP speed = Characters::GetMoveSpeedMultiplier(f, f.Get<Character>(entity));
        body->Velocity = (pull->Position - transform->Position).Normalized() * FP::FromRaw(speed.RawValue / 3);
      }
      return true;
    }
    default:
      return true;
  }
}

void CountDown(Frame& f, EntityRef entity, int32_t index, FP dt) {
  CharacterBuff& entry = f.ResolveList(f.Get<Character>(entity).Buffs())[index];
  if (!entry.Time.HasValueSet()) return;  // endless
  const FP left = entry.Time.Value - dt;
  if (left > FP{}) {
    entry.Time.Value = left;
    return;
  }
  if (entry.Type == CharacterBuffType::Disappear) {
    if (auto* collider = f.TryGet<simkit::PhysicsCollider2D>(entity)) collider->Layer = simkit::PhysicsLayers::Character;
  }
  Characters::RemoveBuffAt(f, entity, index);
}

void PassBuffs(Frame& f, EntityRef entity, FP dt) {
  BuffPassCursor cursor;
  cursor.List = f.Get<Character>(entity).BuffsPtr;
  // From the last entry present now down to the first; entries appended meanwhile lie above.
  for (cursor.Index = f.ResolveList(f.Get<Character>(entity).Buffs()).Count() - 1; cursor.Index >= 0; --cursor.Index) {
    auto list = ListWhilePresent(f, entity, cursor.List);
    // Removals only move the cursor down, so it stays inside the list.
    if (!list.IsValid() || cursor.Index >= list.Count()) return;
    cursor.Removed = false;
    bool listRemains;
    {
      CursorScope scope(cursor);
      listRemains = StepEntry(f, entity, cursor, dt);
    }
    if (!listRemains || !ListWhilePresent(f, entity, cursor.List).IsValid()) return;
    if (!cursor.Removed) CountDown(f, entity, cursor.Index, dt);
  }
}

}  // namespace

void CharacterSubSystem::Update(Frame& f) {
  characters_.clear();
  f.ForEach<Character>([&](EntityRef entity, Character&) { characters_.push_back(entity); });
  const FP dt = f.Global()->DeltaTime;
  for (const EntityRef entity : characters_) {
    const Character* c = f.TryGet<Character>(entity);
    if (!c || c->BuffsPtr.IsNull() || !(f.Has<Player>(entity) || f.Has<NPC>(entity))) continue;
    PassBuffs(f, entity, dt);
  }
}

}  // namespace Sim
