#include "simulation/systems/GameProgressSystem.h"

#include <gtest/gtest.h>

#include "simulation/HeadlessMatch.h"
#include "simulation/systems/SystemSetup.h"

using Sim::GameState;
using simkit::FP;

namespace {

Sim::RuntimeConfig Config(Sim::GameMode mode) {
  Sim::RuntimeConfig config;
  config.Seed = 1;
  config.GameMode = mode;
  return config;
}

simkit::KitSettings Tick(int64_t raw) {
  simkit::KitSettings settings;
  settings.DeltaTime = FP::FromRaw(raw);
  return settings;
}

// The enabled systems as a string of 0/1, system 0 first.
std::string Bits(Sim::Frame& f) {
  std::string s;
  for (int i = 0; i < Sim::SystemSetup::SystemCount; ++i) s += f.SystemBits().IsSet(i) ? '1' : '0';
  return s;
}

int FirstPlayingTick(Sim::HeadlessMatch& match, int limit) {
  for (int tick = 1; tick <= limit; ++tick) {
    match.Step();
    if (match.CurrentFrame().Global()->GameState == GameState::Playing) return tick;
  }
  return -1;
}

}  // namespace

TEST(GameProgressSystemTest, TheListHasSeventeenSystemsInTheirOrder) {
  auto systems = Sim::SystemSetup::CreateSystems({}, {});
  ASSERT_EQ(systems.size(), 17u);
  const char* names[] = {"CullingSystem", "PhysicsSystem2D", "NavigationSystem", "EntityPrototypeSystem",
                         "GameProgressSystem", "CharacterSystem", "CharacterSubSystem", "PlayerSystem",
                         "PlayerAutoSystem", "NPCSystem", "ProjectileSystem", "ItemSystem", "TrainSystem",
                         "SubObjectSystem", "DangerZoneSystem", "TutorialSystem", "TutorialSubSystem"};
  for (size_t i = 0; i < systems.size(); ++i) EXPECT_EQ(systems[i]->Name(), names[i]);
}

TEST(GameProgressSystemTest, SoloWaitsUntilGameTimeExceedsThreeSeconds) {
  struct Case { int64_t dtRaw; int firstPlaying; };
  for (Case c : {Case{1024, 193}, Case{1092, 181}, Case{65536, 4}, Case{196608, 2}}) {
    Sim::HeadlessMatch match(Config(Sim::GameMode::Solo), Tick(c.dtRaw));
    Sim::Frame& f = match.CurrentFrame();
    EXPECT_EQ(f.Global()->GameState, GameState::Ready);
    EXPECT_EQ(f.Global()->DeltaTime, FP::FromRaw(c.dtRaw));
    EXPECT_EQ(FirstPlayingTick(match, 1000), c.firstPlaying) << c.dtRaw;
    EXPECT_EQ(f.Number(), c.firstPlaying);
    // GameTime stops once Playing.
    const FP frozen = f.Global()->GameTime;
    match.Step();
    EXPECT_EQ(f.Global()->GameTime, frozen);
  }
  // With 1024 raw, tick 192 sums to exactly 3.0: still Ready.
  Sim::HeadlessMatch match(Config(Sim::GameMode::Solo), Tick(1024));
  for (int i = 0; i < 192; ++i) match.Step();
  EXPECT_EQ(match.CurrentFrame().Global()->GameTime, FP::FromInt(3));
  EXPECT_EQ(match.CurrentFrame().Global()->GameState, GameState::Ready);
}

TEST(GameProgressSystemTest, SystemBitsByMode) {
  // System 0 first: kit 0-3, progress 4, then 5-16 in list order.
  Sim::HeadlessMatch solo(Config(Sim::GameMode::Solo));
  EXPECT_EQ(Bits(solo.CurrentFrame()), "11111001100100000");
  FirstPlayingTick(solo, 1000);
  EXPECT_EQ(Bits(solo.CurrentFrame()), "11111111111111100");  // the tutorial systems stay off

  Sim::HeadlessMatch tutorial(Config(Sim::GameMode::Tutorial));
  EXPECT_EQ(tutorial.CurrentFrame().Global()->GameState, GameState::Playing);
  EXPECT_EQ(Bits(tutorial.CurrentFrame()), "11111111001100011");
  EXPECT_EQ(FirstPlayingTick(tutorial, 10), 1);
  for (int i = 0; i < 400; ++i) tutorial.Step();
  EXPECT_EQ(Bits(tutorial.CurrentFrame()), "11111111001100011");  // never bots, NPCs, trains, mines or zone
  EXPECT_EQ(tutorial.CurrentFrame().Global()->GameTime, FP{});
}

TEST(GameProgressSystemTest, StartUpSeedsTheGeneratorAndWritesTheMap) {
  Sim::RuntimeConfig config = Config(Sim::GameMode::Solo);
  config.Seed = -7;
  config.Map.Id = 1234;
  Sim::HeadlessMatch match(config);
  Sim::Frame& f = match.CurrentFrame();
  simkit::RNGSession expected = simkit::RNGSession::FromSeed(-7);
  for (int i = 0; i < 3; ++i) expected.NextFP();  // the danger zone's set-up draws three values
  EXPECT_EQ(f.Global()->RngSession.State, expected.State);
  EXPECT_EQ(f.Global()->RngSession.Inc, expected.Inc);
  EXPECT_EQ(f.Global()->Map.Id, 1234u);
  EXPECT_EQ(f.Number(), 0);
  match.Step();
  EXPECT_EQ(f.Number(), 1);
}
