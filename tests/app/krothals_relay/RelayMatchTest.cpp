// A match of four processes' worth of peers over the relay: the kit's session on
// netplay::RoomsInputTransport over rooms::NetClient, stepped one tick at a time with the relay's
// clock. One peer dies mid-match without a word; the relay drops it after its peer time-out and
// the other three play on to the same verified frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/netplay/RoomsInputTransport.h"
#include "platform/simkit/Session.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Frame.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "tests/app/krothals_relay/RelayFixture.h"

namespace {

using relaytest::PumpUntil;
using simkit::Session;

std::shared_ptr<const simkit::AssetDB> Content() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  EXPECT_TRUE(assets) << (assets ? "" : assets.Error());
  return assets ? assets.Value() : nullptr;
}

struct RelayPeer {
  std::unique_ptr<rooms::NetClient> client;
  std::unique_ptr<netplay::RoomsInputTransport> transport;
  simkit::MatchFactory::Match match;
  std::unique_ptr<Session> session;
  bool dead = false;
  std::optional<simkit::DesyncReport> desync;
  std::map<int32_t, uint64_t> checksums;  // every 60th verified tick
};

TEST(RelayMatchTest, APeerKilledMidMatchIsDroppedAndTheOthersFinishAlike) {
  constexpr int kPeers = 4;
  constexpr int32_t kLastTick = 720;
  constexpr int32_t kKillTick = 240;
  constexpr size_t kKilled = 2;
  constexpr double kPeerTimeout = 1.0;
  relaytest::RelayFixture fixture(kPeerTimeout);
  std::vector<RelayPeer> peers(kPeers);

  // Into one room, in actor order.
  for (int i = 0; i < kPeers; ++i) {
    RelayPeer& p = peers[static_cast<size_t>(i)];
    p.client = fixture.NewClient();
    p.client->Connect({});
    auto round = [&] {
      fixture.server->Poll(1);
      for (int k = 0; k <= i; ++k) peers[static_cast<size_t>(k)].client->Service();
    };
    ASSERT_TRUE(PumpUntil(round, [&] { return p.client->State() == rooms::ClientState::ConnectedToMaster; }));
    if (i == 0)
      p.client->CreateRoom({kPeers, {{"Status", 1}, {"RankClass", 0}}, {"Status", "RankClass"}});
    else
      p.client->JoinRandomRoom({{"Status", 1}, {"RankClass", 0}});
    ASSERT_TRUE(PumpUntil(round, [&] { return p.client->InRoom() && peers[0].client->CurrentRoom()->PlayerCount() == i + 1; }));
    ASSERT_EQ(p.client->LocalActorNumber(), i + 1);
  }

  // The same set-up on every peer: Map1, four bots, one record per human.
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, 5, 4, Content().get());
  const std::vector<uint8_t> configBytes = Sim::RuntimeConfig::ToByteArray(config).Value();
  Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, Content());
  const Sim::FrameInputScript script = Sim::BuiltInInputs(Sim::GameMode::Solo, 5);
  for (int i = 0; i < kPeers; ++i) {
    RelayPeer& p = peers[static_cast<size_t>(i)];
    p.transport = std::make_unique<netplay::RoomsInputTransport>(*p.client);
    auto match = factory.Create(configBytes);
    ASSERT_TRUE(match) << match.Error();
    p.match = std::move(match).Value();
    p.match.Context->GameConfigBytes = configBytes;
    simkit::SessionConfig sc;
    sc.Mode = simkit::SessionMode::Multiplayer;
    sc.PlayerCount = kPeers;
    sc.LocalSlots = {i};
    sc.Transport = p.transport.get();
    sc.LastTick = kLastTick;
    auto session = Session::Create(*p.match.Context, p.match.MakeFrame, *p.match.Game, p.match.Start, sc);
    ASSERT_TRUE(session) << session.Error();
    p.session = std::move(session).Value();
    Session* run = p.session.get();
    p.session->OnPollInput = [script, run](simkit::InputPoll& poll) {
      Sim::Input input;
      bool repeatable = true;
      script(static_cast<Sim::Frame&>(run->PredictedFrame()), poll.Player.Slot(), poll.Tick, input, repeatable);
      Sim::Input::Write(*poll.Out, input);
      poll.Repeatable = repeatable;
    };
    Sim::RuntimePlayer player;
    player.StartPosition = Sim::BuiltHumanStart(Sim::GameMode::Solo, 5, config.AICount, i, Content().get());
    const std::vector<uint8_t> playerBytes = Sim::RuntimePlayer::ToByteArray(player).Value();
    p.session->OnGameStarted = [playerBytes, i](Session& s) {
      s.SendPlayerData(simkit::PlayerRef::FromSlot(i), playerBytes);
    };
    RelayPeer* self = &p;
    p.session->OnDesync = [self](const simkit::DesyncReport& r) {
      if (!self->desync) self->desync = r;
    };
    p.session->OnVerifiedTick = [self](int32_t tick, simkit::Frame& verified) {
      if (tick % 60 == 0) self->checksums[tick] = verified.CalculateChecksum();
    };
  }
  for (RelayPeer& p : peers) p.session->Start();

  // One tick a step: every live peer steps and services its client, the relay's clock moves 1/60 s.
  bool done = false;
  for (int64_t step = 1; step < 20000 && !done; ++step) {
    done = true;
    for (RelayPeer& p : peers) {
      if (p.dead) continue;
      if (p.session->VerifiedTick() >= kKillTick && &p == &peers[kKilled]) {
        p.dead = true;  // from now on it neither steps nor answers
        continue;
      }
      p.session->Step();
      if (p.session->VerifiedTick() < kLastTick) done = false;
    }
    fixture.clock += 1.0 / 60.0;
    for (RelayPeer& p : peers)
      if (!p.dead) p.client->Service();
    fixture.server->Poll(0);
    for (RelayPeer& p : peers)
      if (!p.dead) p.client->Service();
  }
  ASSERT_TRUE(done) << "the live peers did not reach tick " << kLastTick;
  EXPECT_TRUE(peers[kKilled].dead);
  EXPECT_EQ(fixture.server->Statistics().Closed, 1u);  // the silent one, for silence
  EXPECT_NE(fixture.server->LastCloseReason().find("silent"), std::string::npos);
  const uint64_t checksum = peers[0].session->VerifiedFrame().CalculateChecksum();
  for (size_t i = 0; i < peers.size(); ++i) {
    if (i == kKilled) continue;
    SCOPED_TRACE("actor " + std::to_string(i + 1));
    EXPECT_FALSE(peers[i].desync) << peers[i].desync->Describe();
    EXPECT_EQ(peers[i].session->VerifiedTick(), kLastTick);
    EXPECT_EQ(peers[i].session->VerifiedFrame().CalculateChecksum(), checksum);
    EXPECT_EQ(peers[i].client->CurrentRoom()->PlayerCount(), 3);
    // Every verified tick alike, before the death and after it.
    EXPECT_EQ(peers[i].checksums, peers[0].checksums);
  }
  EXPECT_EQ(peers[0].checksums.size(), static_cast<size_t>(kLastTick / 60));
  // The dead one agreed as far as it got.
  for (const auto& [tick, sum] : peers[kKilled].checksums) EXPECT_EQ(sum, peers[0].checksums[tick]) << tick;
  EXPECT_GE(peers[kKilled].checksums.size(), static_cast<size_t>(kKillTick / 60));
  // They waited for the dead peer (held back at the prediction window, or holding back for it)
  // about as long as the relay's peer time-out, and not for ever.
  const auto& stats = peers[0].session->Statistics();
  EXPECT_GE(stats.StalledTicks + stats.SkippedTicks, 40);
  EXPECT_LE(stats.StalledTicks + stats.SkippedTicks, 200);
}

}  // namespace
