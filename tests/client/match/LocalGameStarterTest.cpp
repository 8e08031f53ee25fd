// The offline starts: the tutorial and the exercise game, their set-up records, the local
// player's record, and the starter in its scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/LocalGameStarter.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/UserData.h"
#include "platform/engine/Random.h"
#include "platform/simkit/AssetId.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/Frame.h"
#include "simulation/specs/SpawnPositionSpec.h"

using namespace Krothals;

namespace {

class LocalGameStarterTest : public matchtest::MatchTest {};

TEST_F(LocalGameStarterTest, TheTutorialConfigPlaysTheTutorialMapWithoutBotsAndAFreshSeed) {
  engine::Random random(5);
  random.Script({123456});
  const Sim::RuntimeConfig config = LocalGameStarter::TutorialConfig(random);
  EXPECT_EQ(config.Map.Id, *simkit::AssetIdOfPath("Resources/DB/Map_Tutorial"));
  EXPECT_EQ(config.Seed, 123456);
  EXPECT_EQ(config.GameMode, Sim::GameMode::Tutorial);
  EXPECT_EQ(config.AICount, 0);
  EXPECT_TRUE(config.AIName.empty());
  const Sim::RuntimePlayer player = LocalGameStarter::LocalPlayer(true, random);
  EXPECT_EQ(player.StartPosition, (simkit::FPVector2{simkit::FP::FromInt(-10), simkit::FP::FromInt(-40)}));
}

TEST_F(LocalGameStarterTest, TheExerciseConfigHasSixBotsOnDistinctSpawnsDrawingEachPilotBeforeItsRobot) {
  const auto* spawns = matchtest::ShippedSpawns();
  ASSERT_TRUE(spawns);
  std::set<int32_t> seeds;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    engine::Random random(seed);
    const Sim::RuntimeConfig config = LocalGameStarter::ExerciseConfig(random, matchtest::ShippedAssets().get());
    EXPECT_EQ(config.Map.Id, *simkit::AssetIdOfPath("Resources/DB/Map1"));
    EXPECT_EQ(config.GameMode, Sim::GameMode::Solo);
    EXPECT_EQ(config.RoomRankClass, 0);
    ASSERT_EQ(config.AICount, 6);
    ASSERT_EQ(config.AIName.size(), 6u);
    ASSERT_EQ(config.AIStartPosition.size(), 6u);
    std::set<std::pair<int64_t, int64_t>> points;
    for (const auto& p : config.AIStartPosition) {
      points.insert({p.X.RawValue, p.Y.RawValue});
      EXPECT_NE(std::find(spawns->PlayerPositions.begin(), spawns->PlayerPositions.end(), p), spawns->PlayerPositions.end());
    }
    EXPECT_EQ(points.size(), 6u) << "seed " << seed;
    EXPECT_EQ(std::set(config.AIName.begin(), config.AIName.end()).size(), 6u);
    seeds.insert(config.Seed);
  }
  EXPECT_GT(seeds.size(), 15u);

  // Scripted draws: two seeds of each shuffle, then per bot the pilot's draw and the robot's.
  engine::Random random(1);
  random.Script({0, 0, 0, 0, /*bot 0*/ 0, 99, /*bot 1*/ 99, 0, 50, 50, 50, 50, 50, 50, 50, 50, /*seed*/ -77});
  const Sim::RuntimeConfig config = LocalGameStarter::ExerciseConfig(random, matchtest::ShippedAssets().get());
  EXPECT_EQ(config.AIPilotType[0], Sim::PilotType::Vampire);
  EXPECT_EQ(config.AIRobotType[0], Sim::RobotType::Guardian);
  EXPECT_EQ(config.AIPilotType[1], Sim::PilotType::Succubus);
  EXPECT_EQ(config.AIRobotType[1], Sim::RobotType::Sharpshooter);
  EXPECT_EQ(config.Seed, -77);
}

TEST_F(LocalGameStarterTest, TheExercisePlayerStartsOnAWholePointOfTheSquareAndAnUnnamedOneAsSharpshooterAndVampire) {
  engine::Random random(3);
  int32_t minX = 100, maxX = -100;
  for (int i = 0; i < 2000; ++i) {
    const Sim::RuntimePlayer p = LocalGameStarter::LocalPlayer(false, random);
    for (simkit::FP c : {p.StartPosition.X, p.StartPosition.Y}) {
      EXPECT_EQ(c.RawValue % 65536, 0);
      EXPECT_GE(c.AsInt(), -50);
      EXPECT_LE(c.AsInt(), 49);
    }
    minX = std::min(minX, p.StartPosition.X.AsInt());
    maxX = std::max(maxX, p.StartPosition.X.AsInt());
  }
  EXPECT_EQ(minX, -50);
  EXPECT_EQ(maxX, 49);
  random.Script({7, -3});  // x first, then y
  Sim::RuntimePlayer unnamed = LocalGameStarter::LocalPlayer(false, random);
  EXPECT_EQ(unnamed.StartPosition, (simkit::FPVector2{simkit::FP::FromInt(7), simkit::FP::FromInt(-3)}));
  EXPECT_EQ(unnamed.Name, std::string());
  EXPECT_EQ(unnamed.RobotType, Sim::RobotType::Sharpshooter);
  EXPECT_EQ(unnamed.RobotLevel, 1);
  EXPECT_EQ(unnamed.PilotType, Sim::PilotType::Vampire);
  EXPECT_EQ(unnamed.PilotLevel, 1);

  SignedInAccount();
  const Sim::RuntimePlayer named = LocalGameStarter::LocalPlayer(false, random);
  EXPECT_EQ(named.Name, std::string("Tester"));
  EXPECT_EQ(named.RobotType, Sim::RobotType::Marine);
  EXPECT_EQ(named.RobotLevel, 3);
  EXPECT_EQ(named.RobotSkin, 7);
  EXPECT_EQ(named.RobotTrophy, 40);
  EXPECT_EQ(named.PilotType, Sim::PilotType::Frank);
  EXPECT_EQ(named.PilotLevel, 2);
  EXPECT_EQ(named.PilotTrophy, 25);
}

// The starter in the match scenes, as the client registers them.
class LocalGameStarterSceneTest : public LocalGameStarterTest {
 protected:
  LocalGameStarterSceneTest() {
    SetUpClient(app);
    SetUpMatch(app);
  }
  void Load(const char* scene) {
    app.Scenes().LoadScene(scene);
    app.Step(1.0 / 60);  // the starter's Start
  }
};

TEST_F(LocalGameStarterSceneTest, ATutorialSceneAlwaysStartsTheTutorialAndSendsThePlayerForSlotZero) {
  UserData::IsExcerciseGame = true;  // the tutorial wins whatever this says
  Load("Tutorial");
  ASSERT_EQ(simkit::Runner::All().size(), 1u);
  simkit::Runner& runner = *simkit::Runner::Default();
  EXPECT_EQ(runner.Id(), std::string("EXCERCISE_GAME"));
  EXPECT_EQ(runner.ClientId(), "EXCERCISE_GAME");
  EXPECT_FALSE(runner.Stopped()) << runner.StopReason();
  auto config = Sim::RuntimeConfig::FromByteArray(runner.ConfigBytes());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->GameMode, Sim::GameMode::Tutorial);
  runner.Update(2.0 / 60);
  auto& frame = static_cast<Sim::Frame&>(runner.VerifiedFrame());
  ASSERT_TRUE(frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
  EXPECT_EQ(frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0))->Tick, 1);
  auto player = Sim::RuntimePlayer::FromByteArray(*frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0))->Bytes);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->StartPosition, (simkit::FPVector2{simkit::FP::FromInt(-10), simkit::FP::FromInt(-40)}));
}

TEST_F(LocalGameStarterSceneTest, TheGameSceneStartsTheExerciseOnlyForAnExerciseGameAndIgnoresOtherRuns) {
  UserData::IsExcerciseGame = false;
  Load("Game");
  EXPECT_TRUE(simkit::Runner::All().empty());
  // An online run starting in that scene gets nothing from the starter.
  Sim::RuntimeConfig solo = LocalGameStarter::TutorialConfig(engine::Random::Shared());
  Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, matchtest::ShippedAssets());
  simkit::RunnerStartParameters online;
  online.ConfigBytes = Sim::RuntimeConfig::ToByteArray(solo).Value();
  auto started = simkit::Runner::StartGame(online, factory);
  ASSERT_TRUE(started) << started.Error();
  started.Value()->Update(2.0 / 60);
  EXPECT_FALSE(static_cast<Sim::Frame&>(started.Value()->VerifiedFrame()).PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
  simkit::Runner::ShutdownAll();

  UserData::IsExcerciseGame = true;
  Load("Game");
  ASSERT_EQ(simkit::Runner::All().size(), 1u);
  simkit::Runner& runner = *simkit::Runner::Default();
  EXPECT_EQ(runner.Id(), std::string("EXCERCISE_GAME"));
  auto config = Sim::RuntimeConfig::FromByteArray(runner.ConfigBytes());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->GameMode, Sim::GameMode::Solo);
  EXPECT_EQ(config->AICount, 6);
  runner.Update(2.0 / 60);
  EXPECT_TRUE(static_cast<Sim::Frame&>(runner.VerifiedFrame()).PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
}

}  // namespace
