#include "simulation/HeadlessScripts.h"

#include "platform/simkit/FPMath.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/TutorialRoute.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillSpec.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
namespace FPMath = simkit::FPMath;

namespace {

// The nearest of `seen` other than `self` within `range` of `from`, the first on ties.
template <class SeenList>
const simkit::FPVector2* Nearest(const SeenList& seen, EntityRef self, FPVector2 from, FP range) {
  const simkit::FPVector2* best = nullptr;
  FP bestDistance = range * range;
  for (const auto& s : seen) {
    if (s.Entity == self) continue;
    const FP d = FPVector2::DistanceSquared(s.Position, from);
    if (d <= bestDistance && (!best || d < bestDistance)) {
      bestDistance = d;
      best = &s.Position;
    }
  }
  return best;
}

// The aim magnitude that puts a cast of `spec` at `distance` world units, within [0, 1].
FP AimMagnitude(const SkillSpec* spec, FP distance) {
  if (!spec) return simkit::FPConst::_1;
  const FP span = spec->DistanceMax - spec->DistanceMin;
  if (span <= FP{}) return simkit::FPConst::_1;
  return FPMath::Clamp01((distance / Consts::MeterBase - spec->DistanceMin) / span);
}

FPVector2 Toward(FPVector2 from, FPVector2 to) {
  const FPVector2 d = to - from;
  return d == FPVector2::Zero() ? d : d.Normalized();
}

}  // namespace

HumanScript::Slot& HumanScript::slotState(int32_t slot) {
  Slot& s = slots_[slot];
  if (!s.Started) {
    // One PCG stream per slot: the same seed, a stream increment of its own (kept odd).
    s.Rng = simkit::RNGSession::FromSeed(seed_);
    s.Rng.Inc ^= static_cast<uint64_t>(slot) << 1;
    s.Started = true;
  }
  return s;
}

void HumanScript::look(Frame& f, int32_t slot) {
  // One tick polls its slots in ascending order from one frame; anything else looks afresh.
  const bool same = seenFrame_ == &f && seenTick_ == f.Number() && slot > seenSlot_;
  seenSlot_ = slot;
  if (same) return;
  seenFrame_ = &f;
  seenTick_ = f.Number();
  for (EntityRef& e : humans_) e = EntityRef::None();
  opponents_.clear();
  items_.clear();
  f.ForEach<Character>([&](EntityRef e, Character& c) {
    if (c.IsDead) return;
    const Player* p = f.TryGet<Player>(e);
    if (!p && !f.TryGet<NPC>(e)) return;
    const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e);
    if (!t) return;
    opponents_.push_back({e, t->Position});
    const int32_t slot = p ? p->PlayerRef.Slot() : -1;
    if (p && !p->BotData.IsBot && slot >= 0 && slot < Input::MAX_COUNT && humans_[slot].IsNone()) humans_[slot] = e;
  });
  itemsSeen_ = false;
}

const std::vector<HumanScript::Seen>& HumanScript::items(Frame& f) {
  // Only a slot with nobody in range and away from the zone's edge looks at the items; the frame
  // does not change while one tick polls its slots.
  if (itemsSeen_) return items_;
  itemsSeen_ = true;
  f.ForEach<Item>([&](EntityRef e, Item&) {
    if (const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e)) items_.push_back({e, t->Position});
  });
  return items_;
}

void HumanScript::operator()(Frame& f, int32_t slot, int32_t tick, Input& input, bool& repeatable) {
  if (slot < 0 || slot >= Input::MAX_COUNT) return;
  Slot& s = slotState(slot);
  look(f, slot);
  const EntityRef self = humans_[slot];
  if (self.IsNone()) {
    s.FireWasDown = s.HealWasDown = false;
    return;
  }
  const Player& p = f.Get<Player>(self);
  const Character& c = f.Get<Character>(self);
  const FPVector2 position = f.Get<simkit::Transform2D>(self).Position;
  const Robots::Base* robot = Robots::Get(p.RobotType);

  bool fire = false;
  bool heal = false;
  FPVector2 move;
  if (const FPVector2* target = Nearest(opponents_, self, position, EngageRange)) {
    const FPVector2 delta = *target - position;
    const FP distance = delta.Magnitude();
    // The first skill off cooldown, the attack first.
    const SkillSpec* spec = nullptr;
    if (p.RobotAttackCooldown <= FP{}) {
      input.FireState = FireState::RobotAttack;
      spec = robot ? robot->AttackSpec : nullptr;
    } else if (p.RobotSkillCooldown <= FP{}) {
      input.FireState = FireState::RobotSkill;
      spec = robot ? robot->SkillSpec : nullptr;
    } else if (p.PilotSkillCooldown <= FP{}) {
      input.FireState = FireState::PilotSkill;
    }
    if (input.FireState != FireState::None) {
      input.FireAngle = Utilities::GetAngle(delta);
      input.FireMagnitude = AimMagnitude(spec, distance);
      // A press is a button going down: every other poll at most.
      fire = p.FireState == FireState::None && !s.FireWasDown;
    }
    if (tick >= s.StrafeUntil) {
      s.StrafeSign = s.Rng.Next(0, 2) == 0 ? -1 : 1;
      s.StrafeUntil = tick + StrafeTicks;
    }
    const FPVector2 toward = Toward(position, *target);
    const FPVector2 side = s.StrafeSign > 0 ? FPVector2{toward.Y, -toward.X} : FPVector2{-toward.Y, toward.X};
    // Close in to half the engage range, then circle.
    move = distance > EngageRange / FP::FromInt(2) ? toward : side;
  } else {
    const auto* globals = f.Global();
    const FP fromCentre = FPVector2::Distance(position, globals->DangerZoneCenter);
    if (fromCentre > globals->DangerZoneRadius - ZoneMargin) {
      move = Toward(position, globals->DangerZoneCenter);
    } else if (const FPVector2* item = Nearest(items(f), self, position, ItemRange)) {
      // Stand on it until it is picked up.
      if (FPVector2::Distance(*item, position) > FP::FromRaw(32768)) move = Toward(position, *item);
    } else {
      if (tick >= s.WanderUntil) {
        s.Wander = Utilities::GetUp(s.Rng.Next(FP{}, simkit::FPConst::PiTwo));
        s.WanderUntil = tick + WanderTicks;
      }
      move = s.Wander;
    }
  }
  // A kit when below half health, pressed like the fire button.
  if (p.HealKitCount > 0 && static_cast<int64_t>(c.HP) * 2 < c.MaxHP) heal = !s.HealWasDown;

  input.MovementVector = move;
  input.Fire.Update(1, fire);
  input.HealKit.Update(1, heal);
  s.FireWasDown = fire;
  s.HealWasDown = heal;
  // A late press repeated would fire twice.
  repeatable = !fire && !heal;
}

FrameInputScript TutorialInputs(int32_t seed) {
  // The route by value: each copy (one per session) walks it from the start.
  return [route = TutorialRoute(static_cast<uint64_t>(static_cast<uint32_t>(seed)))](
             Frame& f, int32_t slot, int32_t, Input& input, bool&) mutable { route.Fill(f, slot, input); };
}

FrameInputScript BuiltInInputs(GameMode mode, int32_t seed) {
  if (mode == GameMode::Tutorial) return TutorialInputs(seed);
  return HumanScript(seed);
}

}  // namespace Sim
