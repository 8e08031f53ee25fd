#pragma once
// A running tutorial match on the players' test map (water, bushes, a building and a wall at
// x = -30) with the real content, for the shot and sub-object tests: characters are put in by
// hand, and the whole tick (physics contacts included) runs on Step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/model/Character.h"
#include "simulation/model/Events.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "tests/simulation/systems/PlayersFixture.h"

namespace ShotsTest {

using PlayersTest::F;
using PlayersTest::V;
using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

inline Sim::RuntimeConfig ShotsConfig() {
  Sim::RuntimeConfig config;
  config.Seed = 5;
  config.Map.Id = *simkit::AssetIdOfPath(PlayersTest::kTestMap);
  config.GameMode = Sim::GameMode::Tutorial;
  return config;
}

class ShotsFixture : public ::testing::Test {
 protected:
  ShotsFixture() : match_(ShotsConfig(), PlayersTest::TestContent()), f(match_.CurrentFrame()) {}

  // A Normal character (radius 0.5 on layer 8, with a body) at `position`.
  EntityRef AddCharacter(int32_t hp, FPVector2 position) {
    const EntityRef e = f.Create();
    Sim::Character& c = f.Add<Sim::Character>(e);
    c.EntityRef = e;
    c.HP = c.MaxHP = hp;
    c.Buffs(f.AllocateList<Sim::CharacterBuff>(8));
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{position, FP{}});
    f.Add<simkit::PhysicsBody2D>(e);
    simkit::PhysicsCollider2D collider{};
    collider.Layer = simkit::PhysicsLayers::Character;
    collider.Shape = simkit::Shape2D::MakeCircle(FP::FromRaw(32768));
    f.Add<simkit::PhysicsCollider2D>(e, collider);
    return e;
  }
  EntityRef AddPlayer(int32_t hp, FPVector2 position) {
    const EntityRef e = AddCharacter(hp, position);
    Sim::Player& p = f.Add<Sim::Player>(e);
    p.EntityRef = e;
    p.RobotLevel = p.PilotLevel = 1;
    return e;
  }

  static Sim::SkillAction Attack(int32_t damage) {
    Sim::SkillAction a{};
    a.EventType = Sim::SkillEventType::Attack;
    a.Value = a.RawValue = FP::FromInt(damage);
    return a;
  }

  // The content's projectile `projectileId` fired by `shooter` at `angle` from its position.
  EntityRef Shoot(EntityRef shooter, int32_t projectileId, FP angle, std::vector<Sim::SkillAction> actions,
                  simkit::NullableFP distance = simkit::NullableFP::Empty()) {
    Sim::SkillSpec skill;
    skill.Projectile = projectileId;
    return Sim::Characters::CreateProjectile(f, shooter, skill, actions, angle, distance, FP{});
  }

  // Runs whole ticks, keeping the effect events they raise.
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      match_.Step();
      for (const auto& e : f.RaisedEvents()) {
        if (e->Id() == Sim::EventEffectEvent::ID) {
          const auto* effect = static_cast<const Sim::EventEffectEvent*>(e.get());
          effects.push_back({effect->EntityRef, effect->EffectType, effect->Position});
        } else if (e->Id() == Sim::EventCharacterDamaged::ID) {
          const auto* hit = static_cast<const Sim::EventCharacterDamaged*>(e.get());
          damaged.push_back({hit->Target, hit->Source, hit->Value});
        }
      }
    }
  }
  int32_t HP(EntityRef e) { return f.Get<Sim::Character>(e).HP; }
  FP Dt() { return f.Global()->DeltaTime; }

  struct Effect {
    EntityRef Entity;
    Sim::EffectType Type;
    FPVector2 Position;
  };
  struct Damage {
    EntityRef Target, Source;
    int32_t Value;
  };

  Sim::HeadlessMatch match_;
  Sim::Frame& f;
  std::vector<Effect> effects;
  std::vector<Damage> damaged;
};

}  // namespace ShotsTest
