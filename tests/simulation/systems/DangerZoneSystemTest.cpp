#include "simulation/systems/DangerZoneSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/Map.h"
#include "simulation/rules/CharacterRules.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;

namespace {

std::shared_ptr<const simkit::AssetDB> MapOfWidth(int32_t width) {
  simkit::AssetDB::Builder builder;
  auto map = std::make_shared<simkit::Map>();
  map->Path = "Resources/DB/Map1";
  map->WorldSizeX = map->WorldSizeY = width;
  builder.Add(map, "test");
  return builder.Build();
}

class DangerZoneSystemTest : public RulesFixture {
 protected:
  void Tick(double dt) {
    f.Global()->DeltaTime = F(dt);
    zone.Update(f);
  }
  Sim::DangerZoneSystem zone;
};

}  // namespace

TEST(DangerZoneSetUpTest, TheZoneStartsAroundARandomPointOfTheMap) {
  Sim::RuntimeConfig config = ConfigFor(Sim::GameMode::Solo);
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  Sim::HeadlessMatch match(config, MapOfWidth(60));
  const Sim::_globals_& g = *match.CurrentFrame().Global();
  simkit::RNGSession rng = simkit::RNGSession::FromSeed(config.Seed);
  const double r1 = rng.NextFP().AsDouble(), r2 = rng.NextFP().AsDouble(), r3 = rng.NextFP().AsDouble();
  EXPECT_EQ(g.RngSession.State, rng.State);  // three draws
  const double distance = (1 - r2 * r3) * 60 / 3.6;
  EXPECT_NEAR(g.DangerZoneCenter.X.AsDouble(), std::cos(r1 * 2 * M_PI) * distance, 0.001);
  EXPECT_NEAR(g.DangerZoneCenter.Y.AsDouble(), std::sin(r1 * 2 * M_PI) * distance, 0.001);
  EXPECT_EQ(g.DangerZoneRadius, FP::FromRaw(60 * 58982));  // 0.9 x 60
  EXPECT_EQ(g.DangerZoneDamageTick, FP::FromRaw(32768));

  // A tutorial match has no zone and draws nothing for it.
  config.GameMode = Sim::GameMode::Tutorial;
  Sim::HeadlessMatch tutorial(config, MapOfWidth(60));
  EXPECT_EQ(tutorial.CurrentFrame().Global()->RngSession.State, simkit::RNGSession::FromSeed(config.Seed).State);
  EXPECT_EQ(tutorial.CurrentFrame().Global()->DangerZoneRadius, FP{});
}

TEST_F(DangerZoneSystemTest, TheRadiusShrinksSlowerBelowEighteen) {
  f.Global()->DangerZoneRadius = FP::FromInt(20);
  f.Global()->DangerZoneDamageTick = FP::FromInt(100);
  const FP dt = FP::FromRaw(1092);
  f.Global()->DeltaTime = dt;
  zone.Update(f);
  EXPECT_EQ(f.Global()->DangerZoneRadius, FP::FromInt(20) - FP::FromRaw(78643) * dt);  // about 0.02
  f.Global()->DangerZoneRadius = FP::FromInt(18);
  zone.Update(f);
  EXPECT_EQ(f.Global()->DangerZoneRadius, FP::FromInt(18) - FP::FromRaw(13107) * dt);  // about 0.0033
  f.Global()->DangerZoneRadius = FP{};
  zone.Update(f);
  EXPECT_LT(f.Global()->DangerZoneRadius, FP{});  // it goes on below zero
}

TEST_F(DangerZoneSystemTest, EveryHalfSecondOutsideHurtsMoreUntilBackInside) {
  Sim::_globals_& g = *f.Global();
  g.DangerZoneCenter = V(10, 0);
  g.DangerZoneRadius = FP::FromInt(5);
  g.DangerZoneDamageTick = F(0.5);
  const EntityRef inside = AddPlayer(1000, V(10, 4));
  const EntityRef outside = AddPlayer(1000, V(0, 0));
  C(outside).Shield = 500;
  const EntityRef npc = AddNpc(1000, V(-5, 0));
  const EntityRef vanished = AddPlayer(1000, V(-10, 0));
  Buff(vanished, Sim::CharacterBuffType::Disappear);
  C(vanished).DangerZoneTickCount = 2;
  const EntityRef culled = AddNpc(1000, V(-5, 5));
  f.SetCullable(culled, true);
  f.SetCulled(culled, true);
  const EntityRef plain = AddCharacter(1000, V(-5, -5));

  Tick(0.25);
  Tick(0.25);  // exactly 0 left: not yet
  EXPECT_EQ(C(outside).HP, 1000);
  ClearEvents();
  Tick(0.25);
  EXPECT_EQ(C(outside).HP, 950);
  EXPECT_EQ(C(outside).Shield, 500);  // the zone has no author: shields do not help
  EXPECT_EQ(C(outside).ForceVisibleTime, FP{});
  EXPECT_EQ(C(npc).HP, 950);
  EXPECT_EQ(g.DangerZoneDamageTick, F(0.25));
  auto hurt = Raised<Sim::EventCharacterEvent>();
  ASSERT_EQ(hurt.size(), 2u);
  EXPECT_EQ(hurt[0]->Target, outside);
  EXPECT_EQ(hurt[0]->EventType, Sim::CharacterEventType::DangerZoneHurt);
  ASSERT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 2u);
  EXPECT_TRUE(Raised<Sim::EventCharacterDamaged>()[0]->Source.IsNone());
  for (int i = 0; i < 4; ++i) Tick(0.25);
  EXPECT_EQ(C(outside).HP, 835);  // 50 + 55 + 60
  EXPECT_EQ(C(outside).DangerZoneTickCount, 3);

  // One tick inside resets the series.
  f.Get<simkit::Transform2D>(outside).Position = V(8, 0);
  Tick(0.5);
  EXPECT_EQ(C(outside).DangerZoneTickCount, 0);
  f.Get<simkit::Transform2D>(outside).Position = V(0, 0);
  Tick(0.5);
  EXPECT_EQ(C(outside).HP, 785);

  EXPECT_EQ(C(inside).HP, 1000);
  EXPECT_EQ(C(vanished).HP, 1000);
  EXPECT_EQ(C(vanished).DangerZoneTickCount, 2);
  EXPECT_EQ(C(culled).HP, 1000);
  EXPECT_EQ(C(plain).HP, 1000);
}

TEST_F(DangerZoneSystemTest, TheZoneCanEndTheMatch) {
  Sim::_globals_& g = *f.Global();
  g.DangerZoneRadius = FP::FromInt(-1);
  g.DangerZoneDamageTick = FP{};
  f.SystemBits().Set(simkit::SystemIndex<Sim::DangerZoneSystem>(f));
  const EntityRef a = AddPlayer(50), b = AddPlayer(50), c = AddPlayer(50);
  Tick(0.25);  // all three die on one tick, in entity order
  EXPECT_TRUE(C(a).IsDead && C(b).IsDead && C(c).IsDead);
  EXPECT_EQ(P(a).Rank, 3);
  EXPECT_EQ(P(b).Rank, 2);
  EXPECT_EQ(P(c).Rank, 1);
  EXPECT_EQ(Raised<Sim::EventAlertEvent>().size(), 1u);  // the showdown when two were left
  EXPECT_FALSE(simkit::SystemIsEnabled<Sim::DangerZoneSystem>(f));
}
