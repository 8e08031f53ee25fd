#pragma once
// Drives the robot and pilot scripts through their hooks on a frame with the real content, and
// writes what each step did as a timeline ("60 shot", "667 end"), so a test states a skill's
// whole timeline as one table.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../rules/RulesFixture.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "simulation/content/EnumNames.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Projectile.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"

namespace ScriptTest {

using namespace RulesTest;
using Sim::CharacterBuffType;
using Sim::FireState;
using Sim::PilotType;
using Sim::RobotType;

template <class E>
std::string NameOf(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>()) {
    if (member.Value == value) return std::string(member.Name);
  }
  return std::to_string(static_cast<int32_t>(value));
}

inline std::string EffectName(Sim::EffectType type) {
  switch (type) {
    case Sim::EffectType::GuardianAttackHit: return "GuardianAttackHit";
    case Sim::EffectType::MarineSkillHit: return "MarineSkillHit";
    case Sim::EffectType::Slash: return "Slash";
    case Sim::EffectType::SuccubusBuff: return "SuccubusBuff";
    default: return std::to_string(static_cast<int32_t>(type));
  }
}

class ScriptFixture : public RulesFixture {
 protected:
  ScriptFixture() {
    Sim::Robots::Init(f);
    Sim::Pilots::Init(f);
  }
  ~ScriptFixture() override {
    // The registry is shared by the whole process: leave it as the other tests expect it, empty.
    for (RobotType r : {RobotType::Sharpshooter, RobotType::Cannoneer, RobotType::Guardian, RobotType::Speedster,
                        RobotType::Marine, RobotType::Sniper})
      Sim::Robots::Register(r, nullptr);
    for (int p = 1; p <= 6; ++p) Sim::Pilots::Register(static_cast<PilotType>(p), nullptr);
  }

  FP Dt() { return f.Global()->DeltaTime; }

  // A bot player of these types, created as the player system does (scripts' Init included when
  // `init`), watched under `name`.
  EntityRef AddUnit(const std::string& name, RobotType robot, PilotType pilot, FPVector2 position = {}, bool init = true) {
    const EntityRef e = AddPlayer(1000, position);
    P(e).RobotType = robot;
    P(e).PilotType = pilot;
    if (init) {
      Sim::Robots::Get(robot)->Init(f, e);
      Sim::Pilots::Get(pilot)->Init(f, e);
    }
    Watch(name, e);
    return e;
  }
  EntityRef AddTarget(const std::string& name, FPVector2 position, int32_t hp = 100000) {
    const EntityRef e = AddCharacter(hp, position);
    Watch(name, e);
    return e;
  }
  void Watch(const std::string& name, EntityRef e) {
    watched_.push_back({name, e});
    before_[e.Index] = Take(e);
  }

  // Starts the skill of `state` as the player pass does, aimed at `angle` with `magnitude`.
  void Use(EntityRef e, FireState state, FP angle = FP{}, FP magnitude = FP::FromInt(1)) {
    P(e).RobotAttackCooldown = P(e).RobotSkillCooldown = P(e).PilotSkillCooldown = FP{};
    Sim::Input& input = P(e).BotData.Input;
    input.FireState = state;
    input.FireAngle = angle;
    input.FireMagnitude = magnitude;
    Sim::Players::UseSkill(f, e, state);
    ASSERT_EQ(P(e).FireState, state);
    Rebase();
  }
  // What the next step does is logged against the state as it is now.
  void Rebase() {
    for (const Watched& w : watched_) before_[w.Entity.Index] = Take(w.Entity);
    shots_ = f.Count<Sim::Projectile>() + f.Count<Sim::CurveProjectile>();
    ClearEvents();
  }

  // The scripts' part of one player-pass tick for `e`: the state hooks on a change, then the
  // robot's and the pilot's Update over the tick's milliseconds. Returns what it did.
  std::vector<std::string> Tick(EntityRef e) {
    Sim::Player& p = P(e);
    const Sim::Robots::Base* robot = Sim::Robots::Get(p.RobotType);
    const Sim::Pilots::Base* pilot = Sim::Pilots::Get(p.PilotType);
    if (p.FireStatePrevious != p.FireState) {
      const FireState previous = p.FireStatePrevious, current = p.FireState;
      if (previous != FireState::None) {
        robot->OnStateExit(f, e, previous);
        pilot->OnStateExit(f, e, previous);
      }
      if (current != FireState::None) {
        robot->OnStateEnter(f, e, current);
        pilot->OnStateEnter(f, e, current);
      }
      P(e).FireStatePrevious = current;
    }
    const FP t = P(e).FireStateTime;
    const int64_t previousMs = (t.RawValue * 1000) >> 16;
    const int64_t currentMs = ((t + Dt()).RawValue * 1000) >> 16;
    robot->Update(f, e, previousMs, currentMs);
    pilot->Update(f, e, previousMs, currentMs);
    P(e).FireStateTime += Dt();
    return Changes(currentMs);
  }
  // Calls the scripts' Update over the milliseconds of the running skill one window of `stepMs`
  // at a time, from the skill's start through `lastMs`; `before(ms)` runs ahead of the window that
  // ends at ms. When the skill has ended (by itself or by what `before` did) the state exits run,
  // logged under that millisecond, and the run stops.
  std::vector<std::string> Windows(EntityRef e, int64_t lastMs, int64_t stepMs = 1,
                                   const std::function<void(int64_t ms)>& before = {}) {
    std::vector<std::string> log;
    const FireState state = P(e).FireState;
    auto keep = [&](int64_t ms) {
      for (std::string& line : Changes(ms)) log.push_back(std::move(line));
    };
    for (int64_t ms = 0; ms <= lastMs; ms += stepMs) {
      if (before) before(ms);
      if (P(e).FireState == FireState::None) {
        keep(ms);
        Exit(e, state);
        for (std::string& line : Changes(ms)) log.push_back("exit " + line);
        break;
      }
      Sim::Robots::Get(P(e).RobotType)->Update(f, e, ms - stepMs, ms);
      Sim::Pilots::Get(P(e).PilotType)->Update(f, e, ms - stepMs, ms);
      keep(ms);
      if (P(e).FireState == FireState::None) {
        Exit(e, state);
        for (std::string& line : Changes(ms)) log.push_back("exit " + line);
        break;
      }
    }
    return log;
  }
  void Exit(EntityRef e, FireState state) {
    Sim::Robots::Get(P(e).RobotType)->OnStateExit(f, e, state);
    Sim::Pilots::Get(P(e).PilotType)->OnStateExit(f, e, state);
    P(e).FireStatePrevious = FireState::None;
  }

 private:
  struct Watched {
    std::string Name;
    EntityRef Entity;
  };
  struct Snapshot {
    bool Exists = false;
    int32_t HP = 0;
    std::multiset<std::string> Buffs;
    FireState State = FireState::None;
    FP UpperTargetTime;
    FPVector2 Velocity;
  };

  Snapshot Take(EntityRef e) {
    Snapshot s;
    const Sim::Character* c = f.TryGet<Sim::Character>(e);
    if (!c) return s;
    s.Exists = true;
    s.HP = c->HP;
    if (!c->Buffs().IsNull()) {
      for (const Sim::CharacterBuff& b : f.ResolveList(c->Buffs())) s.Buffs.insert(NameOf(b.Type));
    }
    if (const Sim::Player* p = f.TryGet<Sim::Player>(e)) {
      s.State = p->FireState;
      s.UpperTargetTime = p->UpperTargetTime;
    }
    if (const auto* body = f.TryGet<simkit::PhysicsBody2D>(e)) s.Velocity = body->Velocity;
    return s;
  }

  std::vector<std::string> Changes(int64_t ms) {
    std::vector<std::string> out;
    auto add = [&](const std::string& what) { out.push_back(std::to_string(ms) + " " + what); };
    const int32_t shots = f.Count<Sim::Projectile>() + f.Count<Sim::CurveProjectile>();
    for (int32_t i = shots_; i < shots; ++i) add("shot");
    shots_ = shots;
    for (const Watched& w : watched_) {
      Snapshot now = Take(w.Entity);
      Snapshot& was = before_[w.Entity.Index];
      const std::string who = w.Name + " ";
      if (now.UpperTargetTime != was.UpperTargetTime) add(who + "upper " + std::to_string(now.UpperTargetTime.RawValue));
      std::set<std::string> kinds(now.Buffs.begin(), now.Buffs.end());
      kinds.insert(was.Buffs.begin(), was.Buffs.end());
      for (const std::string& kind : kinds) {
        const size_t n = now.Buffs.count(kind), w = was.Buffs.count(kind);
        for (size_t i = w; i < n; ++i) add(who + "+" + kind);
        for (size_t i = n; i < w; ++i) add(who + "-" + kind);
      }
      if (now.HP < was.HP) add(who + "hit");
      if (now.Velocity != was.Velocity) add(who + (now.Velocity == FPVector2::Zero() ? "stop" : "move"));
      if (now.State != was.State) add(who + (now.State == FireState::None ? "end" : NameOf(now.State)));
      was = std::move(now);
    }
    for (const auto* e : Raised<Sim::EventEffectEvent>()) add("effect " + EffectName(e->EffectType));
    ClearEvents();
    return out;
  }

  std::vector<Watched> watched_;
  std::map<int32_t, Snapshot> before_;
  int32_t shots_ = 0;
};

using Timeline = std::vector<std::string>;

}  // namespace ScriptTest
