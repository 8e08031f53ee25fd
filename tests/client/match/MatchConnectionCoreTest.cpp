// The room protocol of several clients over one rooms::LocalHub, their clocks stepped with the
// hub's: join or create by rank class, the creator's properties, the master's countdown and its
// hand-over, the "Status" 2 echo with its slot table, identical set-ups and runs, the checks of
// hostile room data, and the time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/MatchConnectionCore.h"
#include "client/match/RoomProtocol.h"
#include "platform/engine/Clock.h"
#include "platform/rooms/LocalHub.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/RuntimePlayer.h"

using namespace Krothals;
using Outcome = MatchConnectionCore::Outcome;

namespace {

std::vector<AINameTable> BotNames() {
  std::vector<AINameTable> rows;
  for (int i = 0; i < 8; ++i) {
    AINameTable row;
    row.Id = i + 1;
    row.Name = "Bot" + std::to_string(i + 1);
    rows.push_back(row);
  }
  return rows;
}

// Cores over one hub; every frame moves the shared clock and the hub's by the same step, then
// services each core and steps the ones still joining.
class Cores : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  ~Cores() override {
    simkit::Runner::ShutdownAll();
    cores.clear();
  }

  MatchConnectionCore& Add(Sim::RankClass rankClass, uint64_t seed) {
    randoms.push_back(std::make_unique<engine::Random>(seed));
    MatchConnectionCore::Tables tables{matchtest::ShippedAssets(), BotNames()};
    cores.push_back(std::make_unique<MatchConnectionCore>(hub.CreateClient(), clock, *randoms.back(), rankClass,
                                                          std::move(tables), rooms::ConnectSettings{"krothals", "local", "udp"}));
    outcomes.push_back(Outcome::Waiting);
    return *cores.back();
  }
  void Frame(double seconds = kFrame) {
    clock.Advance(std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9)));
    hub.Advance(seconds);
    for (size_t i = 0; i < cores.size(); ++i) {
      if (!cores[i]) continue;
      cores[i]->Service();
      if (outcomes[i] == Outcome::Waiting) outcomes[i] = cores[i]->Step();
    }
  }
  void Seconds(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) Frame();
  }
  bool RunUntil(std::function<bool()> done, double limit = 60) {
    for (int i = 0, n = static_cast<int>(limit / kFrame); i < n && !done(); ++i) Frame();
    return done();
  }
  bool AllStarted() {
    for (size_t i = 0; i < cores.size(); ++i)
      if (cores[i] && outcomes[i] != Outcome::Started) return false;
    return true;
  }
  std::vector<uint8_t> ConfigBytes(size_t i) {
    auto config = cores[i]->RuntimeConfig();
    EXPECT_TRUE(config) << config.Error();
    return Sim::RuntimeConfig::ToByteArray(config.Value()).Value();
  }

  engine::ManualClock clock;
  rooms::LocalHub hub{3};
  std::vector<std::unique_ptr<engine::Random>> randoms;
  std::vector<std::unique_ptr<MatchConnectionCore>> cores;
  std::vector<Outcome> outcomes;
};

std::vector<std::string> Keys(const rooms::PropertyTable& table) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : table) keys.push_back(key);
  return keys;
}

// Runs the started cores' matches side by side and gives each one's verified checksum by tick.
std::vector<std::map<int32_t, uint64_t>> RunMatches(std::vector<MatchConnectionCore*> peers, int frames,
                                                    std::function<void()> frame) {
  Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, matchtest::ShippedAssets());
  std::vector<simkit::Runner*> runners;
  for (MatchConnectionCore* core : peers) {
    auto runner = core->StartRun(factory, "client");
    EXPECT_TRUE(runner) << runner.Error();
    if (!runner) return {};
    Sim::RuntimePlayer player;
    player.Name = "p" + std::to_string(core->Client()->LocalActorNumber());
    player.StartPosition = core->LocalStartPosition();
    runner.Value()->SendPlayerData(simkit::PlayerRef::FromSlot(runner.Value()->LocalSlots()[0]),
                                   Sim::RuntimePlayer::ToByteArray(player).Value());
    runners.push_back(runner.Value());
  }
  std::vector<std::map<int32_t, uint64_t>> sums(runners.size());
  for (int k = 0; k < frames; ++k) {
    frame();
    for (size_t i = 0; i < runners.size(); ++i) {
      runners[i]->Update(1.0 / 60);
      EXPECT_FALSE(runners[i]->Stopped()) << runners[i]->StopReason();
      sums[i][runners[i]->Game().VerifiedTick()] = runners[i]->VerifiedFrame().CalculateChecksum();
    }
  }
  return sums;
}

void ExpectSameChecksums(const std::vector<std::map<int32_t, uint64_t>>& sums) {
  ASSERT_GE(sums.size(), 2u);
  int compared = 0;
  for (const auto& [tick, sum] : sums[0]) {
    bool all = true;
    for (size_t i = 1; i < sums.size(); ++i) {
      auto it = sums[i].find(tick);
      if (it == sums[i].end()) {
        all = false;
        continue;
      }
      EXPECT_EQ(it->second, sum) << "tick " << tick << " peer " << i;
    }
    if (all && tick > 0) ++compared;
  }
  EXPECT_GT(compared, 30);
}

TEST_F(Cores, ThreeBeginnersMeetInTheFirstOnesRoomCountDownAndStartAlike) {
  MatchConnectionCore& first = Add(Sim::RankClass::Beginner, 11);
  ASSERT_TRUE(RunUntil([&] { return first.InRoom(); }, 1));
  // Nobody to join: the first creates the room, with its properties in their order.
  ASSERT_TRUE(first.InRoom());
  const rooms::Room& room = *first.CurrentRoom();
  EXPECT_EQ(Keys(room.Properties),
            (std::vector<std::string>{"Status", "RankClass", "RemainTick", "MAP", "MAP-GUID", "SEED", "GameMode",
                                      "RoomRankClass", "AIName", "AIPilotType", "AIRobotType", "AIStartPositionIndex"}));
  EXPECT_EQ(room.LobbyKeys, (std::vector<std::string>{"Status", "RankClass"}));
  EXPECT_EQ(room.MaxPlayers, 3);
  EXPECT_EQ(room.Properties.Get<int32_t>("Status"), 1);
  EXPECT_EQ(room.Properties.Get<int32_t>("RankClass"), -1);
  EXPECT_EQ(room.Properties.Get<int32_t>("RoomRankClass"), -1);
  EXPECT_EQ(room.Properties.Get<int32_t>("GameMode"), 1);
  EXPECT_EQ(room.Properties.Get<std::string>("MAP"), "Map1");
  EXPECT_EQ(room.Properties.Get<std::vector<std::string>>("AIName").size(), 5u);
  const int32_t created = room.Properties.Get<int32_t>("RemainTick");
  EXPECT_GE(created, 20000 - 60);
  EXPECT_LE(created, 29999);

  Add(Sim::RankClass::Beginner, 12);
  Frame();
  Add(Sim::RankClass::Beginner, 13);
  Frame();
  Frame();
  ASSERT_EQ(hub.RoomCount(), 1);
  ASSERT_EQ(first.CurrentRoom()->PlayerCount(), 3);
  EXPECT_TRUE(first.Client()->IsMasterClient());
  // The countdown runs down on the master and is seen alike by the others.
  int32_t seen = first.CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  Seconds(5);
  const int32_t later = cores[2]->CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  EXPECT_NEAR(seen - later, 5000, 40);

  ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cores[i]->SlotTable(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ConfigBytes(i), ConfigBytes(0));
    EXPECT_FALSE(cores[i]->CurrentRoom()->IsOpen);
    EXPECT_EQ(cores[i]->CurrentRoom()->Properties.Get<int32_t>("Status"), 2);
    EXPECT_EQ(cores[i]->CurrentRoom()->Properties.Get<int32_t>("RemainTick"), 0);
  }
  auto config = cores[1]->RuntimeConfig().Value();
  EXPECT_EQ(config.AICount, 5);
  EXPECT_EQ(config.RoomRankClass, -1);

  auto sums = RunMatches({cores[0].get(), cores[1].get(), cores[2].get()}, 240, [&] { Frame(); });
  ExpectSameChecksums(sums);
}

TEST_F(Cores, APlayerLeavingDuringLoadingKeepsItsSlotAsAZeroSlotOnTheOthers) {
  for (uint64_t seed : {21, 22, 23}) {
    Add(Sim::RankClass::Beginner, seed);
    Frame();
  }
  ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 40));
  const std::vector<uint8_t> config = ConfigBytes(0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cores[i]->SlotTable(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ConfigBytes(i), config);
  }
  // The second player goes while the others load; they start over the table of the echo.
  hub.Drop(*cores[1]->Client());
  Frame();
  Frame();
  cores[1].reset();
  auto sums = RunMatches({cores[0].get(), cores[2].get()}, 240, [&] { Frame(); });
  ExpectSameChecksums(sums);
}

TEST_F(Cores, ANewMasterCountsOnFromTheLastRemainTick) {
  Add(Sim::RankClass::Beginner, 31);
  Frame();
  Add(Sim::RankClass::Beginner, 32);
  Frame();
  Frame();
  Seconds(3);
  const int32_t before = cores[1]->CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  hub.Drop(*cores[0]->Client());
  Frame();
  Frame();
  ASSERT_TRUE(cores[1]->Client()->IsMasterClient());
  const int32_t after = cores[1]->CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  EXPECT_LE(after, before);
  EXPECT_GE(after, before - 100);
  ASSERT_TRUE(RunUntil([&] { return outcomes[1] == Outcome::Started; }, 40));
  EXPECT_EQ(cores[1]->SlotTable(), std::vector<int32_t>{2});
}

TEST_F(Cores, RookiesAlwaysCreateTheirOwnOnePlayerRoomWithSixBots) {
  MatchConnectionCore& a = Add(Sim::RankClass::Rookie, 41);
  Frame();
  Add(Sim::RankClass::Rookie, 42);
  Frame();
  EXPECT_EQ(hub.RoomCount(), 2);
  const rooms::Room& room = *a.CurrentRoom();
  EXPECT_EQ(room.MaxPlayers, 1);
  EXPECT_EQ(room.Properties.Get<std::vector<std::string>>("AIName").size(), 6u);
  EXPECT_EQ(room.Properties.Get<std::vector<int32_t>>("AIStartPositionIndex").size(), 6u);
  const int32_t remain = room.Properties.Get<int32_t>("RemainTick");
  EXPECT_GE(remain, 10000 - 40);
  EXPECT_LE(remain, 19999);
  ASSERT_TRUE(RunUntil([&] { return AllStarted(); }, 25));
  EXPECT_EQ(a.SlotTable(), std::vector<int32_t>{1});
}

TEST_F(Cores, ASlowConnectionCountsTheSecondsFromTenAndFallsBackAt25) {
  rooms::LinkSettings slow;
  slow.ConnectDelay = 60;
  hub.SetDefaultLink(slow);
  MatchConnectionCore& core = Add(Sim::RankClass::Beginner, 51);
  Frame(9.9);
  EXPECT_EQ(core.Status(), "Connecting...");
  Frame(0.1);
  EXPECT_EQ(core.Status(), "Connecting... (10s)");
  Frame(1.0);
  EXPECT_EQ(core.Status(), "Connecting... (11s)");
  Frame(13.9);
  EXPECT_EQ(outcomes[0], Outcome::Waiting);
  EXPECT_EQ(core.Status(), "Connecting... (24s)");
  Frame(0.1);
  EXPECT_EQ(outcomes[0], Outcome::Fallback);
  EXPECT_EQ(core.Client(), nullptr);  // dropped, still connecting
  EXPECT_TRUE(core.ConnectStepEnded());
}

TEST_F(Cores, AFailedConnectOrCreateEndsTheJoin) {
  rooms::LinkSettings refused;
  refused.FailConnect = true;
  hub.SetDefaultLink(refused);
  Add(Sim::RankClass::Beginner, 61);
  Frame();
  Frame();
  EXPECT_EQ(outcomes[0], Outcome::Failed);
  hub.SetDefaultLink({});
  hub.SetFailCreate(true);
  Add(Sim::RankClass::Rookie, 62);
  Frame();
  Frame();
  EXPECT_EQ(outcomes[1], Outcome::Failed);
}

// A raw client of the hub that makes a room as a hostile peer would.
class HostileRoom : public Cores {
 protected:
  rooms::PropertyTable Valid() {
    MatchConnectionCore& probe = Add(Sim::RankClass::Beginner, 71);
    if (!RunUntil([&] { return probe.InRoom(); }, 1)) return {};
    rooms::PropertyTable properties = probe.CurrentRoom()->Properties;
    cores.back().reset();
    Frame();
    return properties;
  }
  // The hostile creator's room; a Beginner joins it. The joiner's outcome.
  Outcome JoinAfter(const rooms::PropertyTable& properties, std::function<void(rooms::Client&)> later = {}) {
    host = hub.CreateClient();
    host->Connect({"krothals", "local", "udp"});
    host->Service();
    rooms::RoomOptions options;
    options.MaxPlayers = 3;
    options.Properties = properties;
    options.LobbyKeys = {"Status", "RankClass"};
    host->CreateRoom(options);
    host->Service();
    EXPECT_TRUE(host->InRoom());
    const size_t joiner = cores.size();
    Add(Sim::RankClass::Beginner, 72);
    Frame();
    Frame();
    if (later) {
      later(*host);
      host->Service();
      Frame();
    }
    Frame();
    return outcomes[joiner];
  }
  std::unique_ptr<rooms::Client> host;
};

TEST_F(HostileRoom, EveryRoomValueOutsideTheProtocolFailsTheJoin) {
  const rooms::PropertyTable valid = Valid();
  ASSERT_FALSE(valid.Empty());
  EXPECT_EQ(JoinAfter(valid), Outcome::Waiting);  // the room itself is fine
  host.reset();
  cores.back().reset();
  Frame();
  const std::string longName(1200, 'x');
  const struct {
    const char* Key;
    rooms::Value Value;
  } cases[] = {
      {"RoomRankClass", int32_t{0}},
      {"RemainTick", int32_t{-1}},
      {"RemainTick", int32_t{31000}},
      {"RemainTick", int64_t{20000}},
      {"GameMode", int32_t{0}},
      {"MAP", std::string("Lobby")},
      {"MAP", std::string("Map9")},
      {"MAP-GUID", int64_t{12345}},
      {"MAP-GUID", int32_t{1}},
      {"SEED", std::string("7")},
      {"AIName", std::vector<std::string>{"a", "b", "c", "d"}},
      {"AIName", std::vector<std::string>{longName, "b", "c", "d", "e"}},
      {"AIRobotType", std::vector<int32_t>{101, 102, 103, 105}},
      {"AIRobotType", std::vector<int32_t>{101, 102, 103, 105, 104}},  // no script for Speedster
      {"AIRobotType", std::vector<int32_t>{101, 102, 103, 105, 7}},
      {"AIPilotType", std::vector<int32_t>{1, 2, 3, 4, 9}},
      {"AIPilotType", std::vector<int32_t>{1, 2, 3, 4, 0}},
      {"AIStartPositionIndex", std::vector<int32_t>{0, 1, 2, 3, 3}},
      {"AIStartPositionIndex", std::vector<int32_t>{0, 1, 2, 3, 24}},  // Map1 has 24 spawns
      {"AIStartPositionIndex", std::vector<int32_t>{0, 1, 2, 3, -1}},
  };
  for (const auto& c : cases) {
    rooms::PropertyTable bad = valid;
    bad.Set(c.Key, c.Value);
    EXPECT_EQ(JoinAfter(bad), Outcome::Failed) << c.Key;
    EXPECT_FALSE(cores.back()->InRoom()) << c.Key;  // it left the room
    host.reset();
    cores.back().reset();
    Frame();
  }
  // Values changed after the join are checked too ("Status" 1 is what a random join finds).
  for (const auto& change : {rooms::PropertyTable{{"AIRobotType", std::vector<int32_t>{101, 102, 104, 105, 106}}},
                             rooms::PropertyTable{{"Status", int32_t{3}}}}) {
    EXPECT_EQ(JoinAfter(valid, [&](rooms::Client& h) { h.SetRoomProperties(change); }), Outcome::Failed);
    host.reset();
    cores.back().reset();
    Frame();
  }
}

TEST_F(HostileRoom, ACountdownThatStandsStillOrNeverStartsTimesOutAfter30Seconds) {
  const rooms::PropertyTable valid = Valid();
  // The host is the master and never counts down.
  ASSERT_EQ(JoinAfter(valid), Outcome::Waiting);
  const size_t joiner = cores.size() - 1;
  Seconds(29.5);
  EXPECT_EQ(outcomes[joiner], Outcome::Waiting);
  Seconds(0.6);
  EXPECT_EQ(outcomes[joiner], Outcome::Failed);
  host.reset();
  Frame();
  // It reaches 0 and never says "Status" 2.
  ASSERT_EQ(JoinAfter(valid, [](rooms::Client& h) { h.SetRoomProperties({{"RemainTick", int32_t{0}}}); }),
            Outcome::Waiting);
  Seconds(30.1);
  EXPECT_EQ(outcomes.back(), Outcome::Failed);
}

TEST_F(Cores, JoinAndCreateTimeOutAfter30SecondsAndALostConnectionEndsTheJoin) {
  // Connected at once, then every report takes 40 s.
  MatchConnectionCore& joining = Add(Sim::RankClass::Beginner, 81);
  Frame();
  ASSERT_EQ(joining.GetJoinState(), MatchConnectionCore::JoinState::Joining);
  rooms::LinkSettings late;
  late.Latency = 40;
  hub.SetLink(*joining.Client(), late);
  MatchConnectionCore& creating = Add(Sim::RankClass::Rookie, 82);
  Frame();
  ASSERT_EQ(creating.GetJoinState(), MatchConnectionCore::JoinState::WaitingCreateRoom);
  hub.SetLink(*creating.Client(), late);
  Seconds(29.9);
  EXPECT_EQ(outcomes[0], Outcome::Waiting);
  Seconds(0.2);
  EXPECT_EQ(outcomes[0], Outcome::Failed);
  EXPECT_EQ(outcomes[1], Outcome::Failed);

  // In the room, counting down: the cloud drops the client.
  hub.SetDefaultLink({});
  MatchConnectionCore& dropped = Add(Sim::RankClass::Beginner, 83);
  ASSERT_TRUE(RunUntil([&] { return dropped.InRoom(); }, 1));
  hub.Drop(*dropped.Client());
  Frame();
  EXPECT_EQ(outcomes[2], Outcome::Failed);
  EXPECT_TRUE(dropped.ConnectionLost());
}

TEST_F(Cores, TheStartPointIsTheLastEchoOfThePlayersPositionClampedIntoTheMap) {
  MatchConnectionCore& core = Add(Sim::RankClass::Rookie, 91);
  ASSERT_TRUE(RunUntil([&] { return outcomes[0] == Outcome::Started; }, 25));
  EXPECT_EQ(core.LocalStartPosition(), simkit::FPVector2{});  // nothing set: 0
  const int32_t me = core.Client()->LocalActorNumber();
  core.Client()->SetPlayerProperties(me, {{"PositionX", 12.5f}, {"PositionY", -3.25f}});
  Frame();
  EXPECT_EQ(core.LocalStartPosition(), (simkit::FPVector2{simkit::FP::FromRaw(819200), simkit::FP::FromRaw(-212992)}));
  core.Client()->SetPlayerProperties(me, {{"PositionX", 1e9f}, {"PositionY", std::numeric_limits<float>::quiet_NaN()}});
  Frame();
  EXPECT_EQ(core.LocalStartPosition(), (simkit::FPVector2{simkit::FP::FromInt(64), simkit::FP::FromInt(0)}));
}

TEST_F(Cores, TheCountdownRunsOnTheMonotonicClockWhateverTheWallClockDoes) {
  MatchConnectionCore& core = Add(Sim::RankClass::Rookie, 95);
  ASSERT_TRUE(RunUntil([&] { return core.InRoom(); }, 1));
  Frame();
  const int32_t before = core.CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  // The device's clock jumps an hour ahead, then a day back: the countdown goes on a second.
  clock.SetUtcNow(clock.UtcNow() + std::chrono::hours(1));
  Seconds(0.5);
  clock.SetUtcNow(clock.UtcNow() - std::chrono::hours(24));
  Seconds(0.5);
  const int32_t after = core.CurrentRoom()->Properties.Get<int32_t>("RemainTick");
  EXPECT_NEAR(before - after, 1000, 40);
  EXPECT_EQ(outcomes[0], Outcome::Waiting);
}

}  // namespace
