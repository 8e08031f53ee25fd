// Whole matches as the headless runner plays them: the built set-up (Map1 and six bots, or the
// tutorial), one human on the built-in script, run until the match is over. Golden checksums and
// rankings pin them; a deliberate change of the rules, the content or the built-in scripts
// updates the table in the same commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "simulation/HeadlessMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/RuntimePlayer.h"

namespace {

std::shared_ptr<const simkit::AssetDB> Content() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  EXPECT_TRUE(assets) << (assets ? "" : assets.Error());
  return assets ? assets.Value() : nullptr;
}

struct BuiltMatch {
  std::vector<uint8_t> Config;
  std::vector<std::vector<uint8_t>> Players;
};

// The human plays the default units at the levels given; the bots take the humans' mean levels.
BuiltMatch Build(Sim::GameMode mode, int32_t seed, int32_t bots, int32_t robotLevel = 1, int32_t pilotLevel = 1) {
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(mode, seed, bots, Content().get());
  Sim::RuntimePlayer human;
  human.RobotLevel = robotLevel;
  human.PilotLevel = pilotLevel;
  human.StartPosition = Sim::BuiltHumanStart(mode, seed, config.AICount, 0, Content().get());
  return {Sim::RuntimeConfig::ToByteArray(config).Value(), {Sim::RuntimePlayer::ToByteArray(human).Value()}};
}

struct Played {
  int64_t Ticks = 0;
  uint64_t Checksum = 0;
  Sim::MatchOutcome Outcome;
};

// The runner's plain run: the local session, one worker, every tick until the match is over.
Played PlayToEnd(Sim::GameMode mode, int32_t seed, int32_t bots = 6, int32_t robotLevel = 1, int32_t pilotLevel = 1) {
  const BuiltMatch setup = Build(mode, seed, bots, robotLevel, pilotLevel);
  simkit::KitSettings settings;
  settings.WorkerCount = 1;
  auto created = Sim::LocalMatch::Create(setup.Config, setup.Players, settings, Content());
  EXPECT_TRUE(created) << (created ? "" : created.Error());
  if (!created) return {};
  Sim::LocalMatch& match = *created.Value();
  match.SetScript(Sim::BuiltInInputs(mode, seed));
  Played played;
  played.Ticks = match.Run(Sim::MatchTimeCapTicks(settings.DeltaTime), true);
  played.Checksum = match.CurrentFrame().CalculateChecksum();
  played.Outcome = Sim::OutcomeOf(match.CurrentFrame());
  return played;
}

// "name rank kills damage" per player, by rank; "-" for the winner when there is none.
std::string Describe(const Sim::MatchOutcome& outcome) {
  std::string out = outcome.Winner ? "" : "- ";
  bool first = true;
  for (const auto& p : outcome.Ranking) {
    const std::string name = p.Slot ? "#" + std::to_string(*p.Slot) : p.Name.value_or("?");
    out += (first ? "" : ", ") + name + " " + std::to_string(p.Rank) + " " + std::to_string(p.Kills) + " " +
           std::to_string(p.Damage);
    first = false;
  }
  return out;
}

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, v);
  return text;
}

struct Golden {
  Sim::GameMode Mode;
  int32_t Seed;
  int32_t RobotLevel, PilotLevel;  // the human's, which the bots share
  int64_t Ticks;
  uint64_t Checksum;
  const char* Ranking;
};

TEST(WholeMatchTest, GoldenMatchesEndWithTheirChecksumsAndRankings) {
  const Golden goldens[] = {
      {Sim::GameMode::Solo, 1, 1, 1, 4975, 0x4593d4c8af2e9904, "Brisk 1 7 18613, #0 2 1 5174, Anvil 3 3 9642, Flint 5 4 24375, Ember 14 1 6420, Cobalt 15 0 2940, Dynamo 16 0 2780"},
      {Sim::GameMode::Solo, 2, 1, 1, 4972, 0xe429a7a7ddb628e2, "Cobalt 1 3 18792, Brisk 2 6 19140, Dynamo 4 6 19655, #0 7 0 1830, Ember 10 2 3054, Flint 13 0 5820, Anvil 17 0 1560"},
      {Sim::GameMode::Solo, 3, 1, 1, 6254, 0xc34c05f46e71da70, "#0 1 2 3560, Brisk 2 5 19782, Anvil 4 6 16576, Ember 5 3 9270, Dynamo 6 0 1764, Flint 10 1 5400, Cobalt 14 0 3600"},
      // Units above level 1: amounts, hit points and passives by level (a record past 15 plays 15).
      {Sim::GameMode::Solo, 1, 7, 4, 5130, 0xcf760a0b6b935c16, "#0 1 2 7493, Brisk 4 5 33690, Anvil 8 3 14503, Flint 12 1 8443, Ember 14 1 8185, Cobalt 15 0 5116, Dynamo 16 0 5312"},
      {Sim::GameMode::Solo, 2, 20, 15, 5508, 0x14a61382de96ef48, "Cobalt 1 5 30136, Dynamo 2 5 47017, Anvil 6 2 21631, #0 7 0 12888, Ember 8 4 29753, Flint 13 0 18552, Brisk 16 1 10136"},
      {Sim::GameMode::Tutorial, 1, 1, 1, 2392, 0x047a05857c841e6a, "#0 1 3 8950"},
      {Sim::GameMode::Tutorial, 2, 1, 1, 2363, 0x1ed8d6e018579f4d, "#0 1 3 8950"},
      {Sim::GameMode::Tutorial, 3, 1, 1, 2395, 0xae9321a82972954e, "#0 1 3 8950"},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(std::string(g.Mode == Sim::GameMode::Solo ? "Solo" : "tutorial") + " seed " + std::to_string(g.Seed) +
                 " levels " + std::to_string(g.RobotLevel) + "/" + std::to_string(g.PilotLevel));
    const Played played = PlayToEnd(g.Mode, g.Seed, 6, g.RobotLevel, g.PilotLevel);
    EXPECT_TRUE(played.Outcome.Finished);
    EXPECT_EQ(played.Ticks, g.Ticks);
    EXPECT_EQ(Hex(played.Checksum), Hex(g.Checksum));
    EXPECT_EQ(Describe(played.Outcome), g.Ranking);
  }
}

// The same match through the kit's full session (as --sync-test, --replay-out and --peers run
// it) gets the same inputs from the script and so ends alike; and the sync test finds no desync.
TEST(WholeMatchTest, SyncTestPlaysTheSameMatchAsThePlainRun) {
  for (Sim::GameMode mode : {Sim::GameMode::Solo, Sim::GameMode::Tutorial}) {
    SCOPED_TRACE(mode == Sim::GameMode::Solo ? "Solo" : "tutorial");
    const Played plain = PlayToEnd(mode, 2);
    const BuiltMatch built = Build(mode, 2, 6);
    Sim::MatchRunSetup setup;
    setup.ConfigBytes = built.Config;
    setup.Players = built.Players;
    setup.Assets = Content();
    setup.FrameInputs = Sim::BuiltInInputs(mode, 2);
    setup.UntilEnd = true;
    const Sim::RunSummary run = Sim::RunSyncTest(setup, static_cast<int32_t>(Sim::MatchTimeCapTicks(setup.Settings.DeltaTime)));
    ASSERT_TRUE(run.Ok()) << run.Error;
    EXPECT_EQ(run.Ticks, plain.Ticks);
    EXPECT_EQ(run.Checksum, plain.Checksum);
    EXPECT_EQ(run.Outcome, plain.Outcome);
  }
}

// Peers stop at the first verified tick where the match is over, the same on every peer, even when
// a lossy network makes them verify several ticks at once.
TEST(WholeMatchTest, PeersAgreeOnTheTickAndFrameWhereTheMatchEnds) {
  const BuiltMatch built = Build(Sim::GameMode::Solo, 4, 3);
  Sim::MatchRunSetup setup;
  setup.ConfigBytes = built.Config;
  for (int32_t i = 0; i < 3; ++i) setup.Players.push_back(Sim::RuntimePlayer::ToByteArray(Sim::RuntimePlayer{}).Value());
  setup.PlayerCount = 3;
  setup.Assets = Content();
  setup.FrameInputs = Sim::BuiltInInputs(Sim::GameMode::Solo, 4);
  setup.UntilEnd = true;
  Sim::PeersOptions options;
  options.Peers = 3;
  options.LatencyTicks = 5;
  options.Drop = 0.2;
  options.NetworkSeed = 4;
  const Sim::PeersSummary run = Sim::RunPeers(setup, static_cast<int32_t>(Sim::MatchTimeCapTicks(setup.Settings.DeltaTime)), options);
  ASSERT_TRUE(run.Ok()) << run.Error;
  ASSERT_EQ(run.Peers.size(), 3u);
  EXPECT_TRUE(run.Outcome.Finished);
  for (const Sim::PeerSummary& p : run.Peers) {
    EXPECT_EQ(p.VerifiedTick, run.Peers[0].VerifiedTick);
    EXPECT_EQ(p.VerifiedChecksum, run.Peers[0].VerifiedChecksum);
  }
}

TEST(WholeMatchTest, EverySoloMatchOfASweepFinishesBeforeTheCap) {
  const int64_t cap = Sim::MatchTimeCapTicks(simkit::KitSettings::Default().DeltaTime);
  for (int32_t seed = 100; seed < 150; ++seed) {
    const Played played = PlayToEnd(Sim::GameMode::Solo, seed);
    EXPECT_TRUE(played.Outcome.Finished) << "seed " << seed;
    EXPECT_LT(played.Ticks, cap) << "seed " << seed;
  }
}

TEST(WholeMatchTest, BuiltSetUpDrawsItsBotsFromTheSeed) {
  const Sim::RuntimeConfig a = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 7, 10, Content().get());
  ASSERT_EQ(a.AICount, 10);
  EXPECT_EQ(a, Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 7, 10, Content().get()));
  EXPECT_NE(a, Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 8, 10, Content().get()));
  // Ten distinct start points of Map1 (a shuffle, not draws with repeats), and the humans' after them.
  std::vector<simkit::FPVector2> starts = a.AIStartPosition;
  starts.push_back(Sim::BuiltHumanStart(Sim::GameMode::Solo, 7, 10, 0, Content().get()));
  for (size_t i = 0; i < starts.size(); ++i)
    for (size_t j = i + 1; j < starts.size(); ++j) EXPECT_NE(starts[i], starts[j]) << i << " " << j;
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(a.AIName[static_cast<size_t>(i)], Sim::BotNames[i]);
    EXPECT_NE(a.AIRobotType[static_cast<size_t>(i)], Sim::RobotType::Speedster);  // no script: not drawn
  }
  // The tutorial takes no bots, whatever is asked.
  EXPECT_EQ(Sim::BuildRuntimeConfig(Sim::GameMode::Tutorial, 7, 6, Content().get()).AICount, 0);
  EXPECT_EQ(Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 7, 14, Content().get()).AICount, Sim::MaxBuiltBots);
}

// A player's set-up record naming a robot without a script (the Speedster) is rejected alike on
// every peer: no body for its slot anywhere, and the peers stay in step.
TEST(WholeMatchTest, APlayerRecordOfAnUnscriptedRobotMakesNoBodyOnAnyPeer) {
  const BuiltMatch built = Build(Sim::GameMode::Solo, 4, 3);
  Sim::MatchRunSetup setup;
  setup.ConfigBytes = built.Config;
  for (int32_t i = 0; i < 3; ++i) {
    Sim::RuntimePlayer record;
    if (i == 1) record.RobotType = Sim::RobotType::Speedster;
    setup.Players.push_back(Sim::RuntimePlayer::ToByteArray(record).Value());
  }
  setup.PlayerCount = 3;
  setup.Assets = Content();
  setup.FrameInputs = Sim::BuiltInInputs(Sim::GameMode::Solo, 4);
  Sim::PeersOptions options;
  options.Peers = 3;
  options.LatencyTicks = 3;
  const Sim::PeersSummary run = Sim::RunPeers(setup, 300, options);
  ASSERT_TRUE(run.Ok()) << run.Error;
  for (const Sim::PeerSummary& p : run.Peers) EXPECT_EQ(p.VerifiedChecksum, run.Peers[0].VerifiedChecksum);
  std::vector<int32_t> slots;
  for (const Sim::RankedPlayer& p : run.Outcome.Ranking)
    if (p.Slot) slots.push_back(*p.Slot);
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<int32_t>{0, 2}));
}

}  // namespace
