#pragma once
// A running match with the real content, and quick ways to put characters into it, for the tests
// of the character rules. The match is a tutorial one (no zone, NPCs or trains of its own) unless
// a test asks for Solo; the tests call the rules and systems directly.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"

namespace RulesTest {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

inline FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }  // test values only
inline FPVector2 V(double x, double y) { return {F(x), F(y)}; }

inline std::shared_ptr<const simkit::AssetDB> RealContent() {
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  return db;
}

inline Sim::RuntimeConfig ConfigFor(Sim::GameMode mode) {
  Sim::RuntimeConfig config;
  config.Seed = 11;
  config.GameMode = mode;
  return config;
}

class RulesFixture : public ::testing::Test {
 protected:
  explicit RulesFixture(Sim::GameMode mode = Sim::GameMode::Tutorial)
      : match_(ConfigFor(mode), RealContent()), f(match_.CurrentFrame()) {}

  // A Normal character with a buff list of `capacity`, a transform, a body and a collider on
  // layer 8 at `position`.
  EntityRef AddCharacter(int32_t hp, FPVector2 position = {}, int32_t capacity = 8) {
    const EntityRef e = f.Create();
    Sim::Character& c = f.Add<Sim::Character>(e);
    c.EntityRef = e;
    c.HP = c.MaxHP = hp;
    c.Buffs(f.AllocateList<Sim::CharacterBuff>(capacity));
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{position, FP{}});
    f.Add<simkit::PhysicsBody2D>(e);
    simkit::PhysicsCollider2D collider{};
    collider.Layer = simkit::PhysicsLayers::Character;
    collider.Shape = simkit::Shape2D::MakeCircle(FP::FromRaw(32768));
    f.Add<simkit::PhysicsCollider2D>(e, collider);
    return e;
  }
  EntityRef AddPlayer(int32_t hp, FPVector2 position = {}) {
    const EntityRef e = AddCharacter(hp, position, 8);
    Sim::Player& p = f.Add<Sim::Player>(e);
    p.EntityRef = e;
    p.Rank = 1;
    p.RobotType = Sim::RobotType::Guardian;
    p.PilotType = Sim::PilotType::Frank;
    p.RobotLevel = p.PilotLevel = 1;
    p.BotData.IsBot = true;
    return e;
  }
  EntityRef AddNpc(int32_t hp, FPVector2 position = {}) {
    const EntityRef e = AddCharacter(hp, position, 4);
    f.Add<Sim::NPC>(e);
    return e;
  }

  Sim::Character& C(EntityRef e) { return f.Get<Sim::Character>(e); }
  Sim::Player& P(EntityRef e) { return f.Get<Sim::Player>(e); }
  simkit::HeapList<Sim::CharacterBuff> Buffs(EntityRef e) { return f.ResolveList(C(e).Buffs()); }
  void Buff(EntityRef e, Sim::CharacterBuffType type, double value = 0, EntityRef source = {},
            simkit::NullableFP time = simkit::NullableFP::Empty()) {
    Sim::Characters::AddBuff(f, e, type, source.IsNone() ? e : source, time, F(value));
  }

  // The events of type E raised since the frame's list was last cleared, in raising order.
  template <class E>
  std::vector<const E*> Raised() {
    std::vector<const E*> out;
    for (const auto& e : f.RaisedEvents()) {
      if (e->Id() == E::ID) out.push_back(static_cast<const E*>(e.get()));
    }
    return out;
  }
  void ClearEvents() { f.ReleaseEvents(); }

  Sim::HeadlessMatch match_;
  Sim::Frame& f;
};

}  // namespace RulesTest
