// The session over the game's frames: rollback against straight simulation, culling, events
// across rollbacks, the sync test, replays, set-up records in the input stream, lost messages,
// peers leaving, and the runner.
#include "platform/simkit/Session.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/simkit/MemoryNetwork.h"
#include "platform/simkit/Runner.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/SessionGame.h"
#include "tests/simulation/SessionTestSystems.h"

namespace {

using sessiontest::MakeSetup;
using simkit::PlayerRef;
using simkit::Session;
using simkit::SessionMode;

// Several sessions over one in-memory network, stepped together one tick at a time.
struct Room {
  simkit::MemoryNetwork network;
  std::vector<simkit::MatchFactory::Match> matches;
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<simkit::InputTransport*> transports;
  std::vector<bool> gone;

  Room(const Sim::MatchRunSetup& setup, int32_t peers, simkit::NetworkFaults faults, int32_t lastTick = 0,
       Sim::InputScript script = Sim::ScriptedInputs(1))
      : network(99, faults) {
    for (int32_t i = 0; i < peers; ++i) transports.push_back(&network.Join(i + 1));
    Sim::MatchFactory factory(setup.Settings, setup.ExtraSystems);
    for (int32_t i = 0; i < peers; ++i) {
      matches.push_back(std::move(factory.Create(setup.ConfigBytes)).Value());
      simkit::SessionConfig config;
      config.Mode = SessionMode::Multiplayer;
      config.PlayerCount = peers;
      config.LocalSlots = {i};
      config.Transport = transports[static_cast<size_t>(i)];
      config.LastTick = lastTick;
      config.KeptVerifiedSnapshots = 64;
      auto& m = matches.back();
      sessions.push_back(std::move(Session::Create(*m.Context, m.MakeFrame, *m.Game, m.Start, config)).Value());
      sessions.back()->OnPollInput = [script](simkit::InputPoll& poll) {
        Sim::Input in;
        bool repeatable = true;
        script(poll.Player.Slot(), poll.Tick, in, repeatable);
        Sim::Input::Write(*poll.Out, in);
        poll.Repeatable = repeatable;
      };
    }
    gone.assign(static_cast<size_t>(peers), false);
  }
  void Start() {
    for (auto& s : sessions) s->Start();
  }
  void Step(int32_t ticks = 1) {
    for (int32_t k = 0; k < ticks; ++k) {
      for (size_t i = 0; i < sessions.size(); ++i)
        if (!gone[i]) sessions[i]->Step();
      network.Advance(1);
    }
  }
  // Steps until every remaining peer has verified `tick` (at most `limit` ticks).
  bool RunUntilVerified(int32_t tick, int32_t limit = 2000) {
    for (int32_t k = 0; k < limit; ++k) {
      bool all = true;
      for (size_t i = 0; i < sessions.size(); ++i)
        if (!gone[i] && sessions[i]->VerifiedTick() < tick) all = false;
      if (all) return true;
      Step();
    }
    return false;
  }
  uint64_t Checksum(size_t i) { return sessions[i]->VerifiedFrame().CalculateChecksum(); }
};

// The verified frame that a straight local run of the same script reaches.
uint64_t StraightChecksum(const Sim::MatchRunSetup& setup, int32_t ticks) {
  auto run = Sim::RecordReplay(setup, ticks);
  EXPECT_TRUE(run.Summary.Ok()) << run.Summary.Error;
  return run.Summary.Checksum;
}

TEST(SessionTest, RollbackGivesTheVerifiedFrameOfAStraightRun) {
  const auto setup = MakeSetup(3);
  const uint64_t straight = StraightChecksum(setup, 240);
  // A table of networks: prediction and re-simulation must never show in the verified frame.
  const std::vector<simkit::NetworkFaults> networks = {
      {0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {3, 5, 0.2, 0.1, 0}, {6, 2, 0.5, 0, 3}};
  for (const auto& faults : networks) {
    Sim::PeersOptions options;
    options.Peers = 3;
    options.LatencyTicks = faults.LatencyTicks;
    options.JitterTicks = faults.JitterTicks;
    options.Drop = faults.Loss;
    options.Duplication = faults.Duplication;
    options.ReliableExtraTicks = faults.ReliableExtraTicks;
    auto summary = Sim::RunPeers(setup, 240, options);
    ASSERT_TRUE(summary.Ok()) << summary.Error << " latency " << faults.LatencyTicks;
    for (const auto& p : summary.Peers) {
      EXPECT_EQ(p.VerifiedTick, 240);
      EXPECT_EQ(p.VerifiedChecksum, straight) << "actor " << p.Actor << " latency " << faults.LatencyTicks;
      if (faults.LatencyTicks > 0) {
        EXPECT_GT(p.Stats.Rollbacks, 0);
      }
    }
  }
}

TEST(SessionTest, PeersCullingDifferentAreasKeepIdenticalVerifiedFrames) {
  const auto setup = MakeSetup(2);
  int32_t culledSeen = 0;
  Sim::PeersOptions options;
  options.LatencyTicks = 5;
  options.OnPeerStarted = [&](int32_t peer, Session& s) {
    sessiontest::UseKnockbackAsPosition(s.Context());
    // Peer 0 shows a small far-away area, so its predicted ticks cull both characters.
    if (peer == 0) s.SetPredictionArea({simkit::FP::FromInt(500), simkit::FP::FromInt(500)}, simkit::FP::FromInt(1));
    s.Events().Subscribe<Sim::EventCharacterEvent>([&culledSeen, &s](const Sim::EventCharacterEvent&) {
      const simkit::Frame& p = s.PredictedFrame();
      for (int32_t i = 0; i < p.EntityIndexBound(); ++i) culledSeen += p.IsCulled(p.EntityAtIndex(i));
    });
  };
  auto summary = Sim::RunPeers(setup, 200, options);
  ASSERT_TRUE(summary.Ok()) << summary.Error;
  EXPECT_EQ(summary.Peers[0].VerifiedChecksum, summary.Peers[1].VerifiedChecksum);
  EXPECT_EQ(summary.Peers[0].VerifiedChecksum, StraightChecksum(setup, 200));
  EXPECT_GT(culledSeen, 0);  // the predicted frame did cull
}

TEST(SessionTest, EventsAcrossAMispredictionAreDeliveredOnceOrCancelled) {
  // Slot 1 holds Fire down for ticks 1..10 in repeatable records, then lets go: peer 1 (slot 0)
  // predicts the held button for the ticks after 10 and raises damage that never happens.
  auto script = [](int32_t slot, int32_t tick, Sim::Input& in, bool& repeatable) {
    repeatable = true;
    in.MovementVector = {simkit::FP::FromRaw(slot * 1000 + 1), simkit::FP::FromRaw(0)};
    in.Fire.Update(1, slot == 1 && tick <= 10);
  };
  auto setup = MakeSetup(2);
  setup.Players.clear();
  setup.Inputs = script;
  Room room(setup, 2, {6, 0, 0, 0, 0}, 60, script);
  Session& a = *room.sessions[0];
  std::map<int32_t, int32_t> damaged, cancelled, synced;
  a.Events().Subscribe<Sim::EventCharacterDamaged>([&](const Sim::EventCharacterDamaged& e) { ++damaged[e.Tick]; });
  a.Events().SubscribeCancelled<Sim::EventCharacterDamaged>(
      [&](const Sim::EventCharacterDamaged& e) { ++cancelled[e.Tick]; });
  a.Events().Subscribe<Sim::EventCharacterEvent>([&](const Sim::EventCharacterEvent& e) {
    EXPECT_EQ(e.Tick, a.VerifiedFrame().Number());  // synced: from the verified frame, as of its tick
    ++synced[e.Tick];
  });
  room.Start();
  ASSERT_TRUE(room.RunUntilVerified(60));

  for (int32_t t = 1; t <= 60; ++t) {
    EXPECT_EQ(synced[t], 1) << "tick " << t;
    // What stays delivered is what the verified run raised: two identical events while held.
    EXPECT_EQ(damaged[t] - cancelled[t], t <= 10 ? 2 : 0) << "tick " << t;
  }
  int32_t cancelledTotal = 0;
  for (auto [t, n] : cancelled) {
    if (n == 0) continue;  // entries the loop above made
    EXPECT_GT(t, 10);
    EXPECT_EQ(n, 2) << "each cancelled once, tick " << t;
    cancelledTotal += n;
  }
  EXPECT_GT(cancelledTotal, 0);
}

TEST(SessionTest, ADeliveryConditionDropsEventsWhileFalse) {
  Sim::MatchFactory factory(MakeSetup(1).Settings, sessiontest::WithMover(1));
  auto match = std::move(factory.Create(sessiontest::SoloConfig())).Value();
  simkit::SessionConfig config;
  config.LocalSlots = {0};
  auto session = std::move(Session::Create(*match.Context, match.MakeFrame, *match.Game, match.Start, config)).Value();
  bool enabled = false;
  std::vector<int32_t> heard;
  session->Events().Subscribe<Sim::EventCharacterEvent>([&](const Sim::EventCharacterEvent& e) { heard.push_back(e.Tick); },
                                                       [&] { return enabled; });
  session->Start();
  session->Step();
  enabled = true;
  session->Step();
  enabled = false;
  session->Step();
  EXPECT_EQ(heard, std::vector<int32_t>{2});  // dropped, never queued for later
}

TEST(SessionTest, ALocalSessionsHandlersSeeTheVerifiedFrameAsThePredictedOne) {
  Sim::MatchFactory factory(MakeSetup(1).Settings, sessiontest::WithMover(1));
  auto match = std::move(factory.Create(sessiontest::SoloConfig())).Value();
  simkit::SessionConfig config;
  config.LocalSlots = {0};
  auto session = std::move(Session::Create(*match.Context, match.MakeFrame, *match.Game, match.Start, config)).Value();
  std::vector<bool> same;
  session->Events().Subscribe<Sim::EventCharacterEvent>(
      [&](const Sim::EventCharacterEvent&) { same.push_back(&session->PredictedFrame() == &session->VerifiedFrame()); });
  session->Start();
  session->Step();
  session->Step();
  EXPECT_EQ(same, (std::vector<bool>{true, true}));
}

TEST(SessionTest, SyncTestPassesDeterministicRulesAndNamesTheFieldOfInjectedNonDeterminism) {
  auto clean = Sim::RunSyncTest(MakeSetup(2), 100);
  EXPECT_TRUE(clean.Ok()) << clean.Error;
  EXPECT_EQ(clean.Ticks, 100);
  EXPECT_EQ(clean.Checksum, StraightChecksum(MakeSetup(2), 100));

  auto broken = Sim::RunSyncTest(MakeSetup(2, /*nonDeterministic=*/true), 100);
  ASSERT_TRUE(broken.Desync.has_value()) << broken.Error;
  EXPECT_EQ(broken.Desync->Tick, 20);
  ASSERT_TRUE(broken.Desync->Difference.has_value());
  EXPECT_EQ(broken.Desync->Difference->Component, "Character");
  EXPECT_EQ(broken.Desync->Difference->Entity, 1);
  EXPECT_EQ(broken.Desync->Difference->Field, "Shield");
  EXPECT_NE(broken.Error.find("Character of entity 1, field Shield"), std::string::npos) << broken.Error;
}

TEST(SessionTest, ASyncTestChecksTheLastTicksAtTheEnd) {
  // 13 ticks: the check at tick 8 passes; the non-determinism from tick 20 is never reached, but a
  // run of 23 ticks finds it in the final check of ticks 17..23.
  EXPECT_TRUE(Sim::RunSyncTest(MakeSetup(2, true), 13).Ok());
  auto late = Sim::RunSyncTest(MakeSetup(2, true), 23);
  ASSERT_TRUE(late.Desync.has_value());
  EXPECT_EQ(late.Desync->Tick, 20);
}

TEST(SessionTest, AReplayPlaysBackToTheSameFramesAndIsRefusedWhenItDoesNotBelong) {
  auto setup = MakeSetup(2);
  setup.ContentHash = 0x1234;
  setup.ChecksumInterval = 16;
  auto recorded = Sim::RecordReplay(setup, 100);
  ASSERT_TRUE(recorded.Summary.Ok());
  auto played = Sim::PlayReplay(recorded.Replay, setup);
  ASSERT_TRUE(played.Summary.Ok()) << played.Summary.Error;
  EXPECT_EQ(played.Summary.Ticks, 100);
  EXPECT_EQ(played.Summary.Checksum, recorded.Summary.Checksum);

  auto foreign = setup;
  foreign.ContentHash = 0x4321;
  EXPECT_EQ(Sim::PlayReplay(recorded.Replay, foreign).ReplayError, simkit::ReplayError::ForeignContent);
  // Other rules over the same inputs: the first recorded checksum after the change differs.
  auto changed = MakeSetup(2, /*nonDeterministic=*/true);
  changed.ContentHash = 0x1234;
  auto desync = Sim::PlayReplay(recorded.Replay, changed);
  // (an added system shows in the globals' system bits from the start: the first checksum differs)
  EXPECT_EQ(desync.Summary.Error, "replay desync at tick 16");
  EXPECT_EQ(desync.Summary.Ticks, 16);
}

TEST(SessionTest, ASetUpRecordArrivingAfterItsTicksInputsHoldsTheTickUntilItLands) {
  auto setup = MakeSetup(2);
  Sim::PeersOptions options;
  options.LatencyTicks = 2;
  options.ReliableExtraTicks = 30;  // the records arrive long after the inputs of tick 1
  auto summary = Sim::RunPeers(setup, 120, options);
  ASSERT_TRUE(summary.Ok()) << summary.Error;
  EXPECT_EQ(summary.Peers[0].VerifiedChecksum, summary.Peers[1].VerifiedChecksum);
  // Both landed on tick 1 on every peer, exactly as in a local run.
  EXPECT_EQ(summary.Peers[0].VerifiedChecksum, StraightChecksum(setup, 120));

  // Observed from one peer: tick 1 is not verified before the other's record is there.
  Room room(setup, 2, {2, 0, 0, 0, 30}, 50);
  room.sessions[0]->SendPlayerData(PlayerRef::FromSlot(0), sessiontest::PlayerRecord("a"));
  room.sessions[1]->OnGameStarted = [](Session& s) { s.SendPlayerData(PlayerRef::FromSlot(1), sessiontest::PlayerRecord("b")); };
  EXPECT_FALSE(room.sessions[0]->SendPlayerData(PlayerRef::FromSlot(1), {}));  // not this peer's slot
  room.Start();
  room.Step(20);
  EXPECT_EQ(room.sessions[0]->VerifiedTick(), 0);
  EXPECT_EQ(room.sessions[0]->PredictedTick(), Session::MaxPrediction);  // stalled at the limit
  ASSERT_TRUE(room.RunUntilVerified(50));
  auto& f = static_cast<Sim::Frame&>(room.sessions[0]->VerifiedFrame());
  EXPECT_EQ(f.PlayerDataOf(PlayerRef::FromSlot(1))->Tick, 1);
  EXPECT_EQ(*f.GetPlayerData(PlayerRef::FromSlot(1))->Name, "b");
  EXPECT_EQ(room.Checksum(0), room.Checksum(1));
}

TEST(SessionTest, RunsOfLostMessagesHealWithTheNextOneThatArrives) {
  auto setup = MakeSetup(2);
  setup.Players.clear();  // the room below sends none
  setup.PlayerCount = 2;
  const uint64_t straight = StraightChecksum(setup, 150);
  for (int32_t run : {3, 7, 40}) {
    Room room(setup, 2, {2, 0, 0, 0, 0}, 150);
    room.Start();
    room.Step(30);
    room.network.DropNext(1, 2, run);
    room.network.DropNext(2, 1, run / 2);
    ASSERT_TRUE(room.RunUntilVerified(150)) << run;
    EXPECT_EQ(room.Checksum(0), straight) << run;
    EXPECT_EQ(room.Checksum(1), straight) << run;
    if (run >= 40) {
      EXPECT_GT(room.sessions[1]->Statistics().StalledTicks + room.sessions[1]->Statistics().SkippedTicks, 20);
    }
  }
}

TEST(SessionTest, WhileStalledNoInputIsPolledAndTheTimeIsNotBanked) {
  auto setup = MakeSetup(2);
  Room room(setup, 2, {10, 0, 0, 0, 0});
  int32_t polls = 0;
  auto inner = room.sessions[0]->OnPollInput;
  room.sessions[0]->OnPollInput = [&](simkit::InputPoll& p) {
    ++polls;
    inner(p);
  };
  room.Start();
  room.Step(30);
  room.network.DropNext(2, 1, 1000);
  room.Step(100);
  Session& a = *room.sessions[0];
  EXPECT_EQ(a.PredictedTick() - a.VerifiedTick(), Session::MaxPrediction);
  const int32_t pollsWhileStalled = polls;
  room.Step(20);
  EXPECT_EQ(polls, pollsWhileStalled);
  EXPECT_GT(a.Statistics().StalledTicks, 80);
  room.network.DropNext(2, 1, 0);
  const int32_t predicted = a.PredictedTick();
  room.Step(3);
  // Catching up runs at most one tick per tick of time: no burst of banked ticks.
  EXPECT_LE(a.PredictedTick() - predicted, 3);
}

TEST(SessionTest, APeerLeavingMidMatchLeavesTheOthersIdenticalWithItsSlotZeroed) {
  auto setup = MakeSetup(3);
  for (int32_t leaver : {0, 1}) {  // actor 1 is the master: its leaving hands the announcement on
    Sim::PeersOptions options;
    options.Peers = 3;
    options.LatencyTicks = 3;
    options.Drop = 0.1;
    options.Leaves = {{leaver, 80}};
    auto summary = Sim::RunPeers(setup, 200, options);
    ASSERT_TRUE(summary.Ok()) << summary.Error;
    std::vector<uint64_t> sums;
    for (const auto& p : summary.Peers)
      if (!p.Left) sums.push_back(p.VerifiedChecksum);
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_EQ(sums[0], sums[1]) << "leaver " << leaver;
  }
  // The leaver's slot holds the zero record once its last tick is past.
  Room room(setup, 3, {2, 0, 0, 0, 0}, 150);
  room.Start();
  room.Step(60);
  room.gone[2] = true;
  room.transports[2]->Disconnect();
  ASSERT_TRUE(room.RunUntilVerified(150));
  auto& f = static_cast<Sim::Frame&>(room.sessions[0]->VerifiedFrame());
  EXPECT_EQ(f.GetPlayerInput(2)->MovementVector, simkit::FPVector2{});
  EXPECT_FALSE(f.GetPlayerInput(2)->Fire.IsDown());
  EXPECT_EQ(room.Checksum(0), room.Checksum(1));
}

TEST(SessionTest, AMessageNamingAnotherPeersSlotIsDropped) {
  auto setup = MakeSetup(3);
  Room room(setup, 3, {0, 0, 0, 0, 0}, 40);
  room.Start();
  room.Step(5);
  // Actor 3 claims slot 1 (actor 2's) for the coming ticks.
  simkit::InputsMessage forged;
  forged.Sender = 3;
  forged.Slots = {1};
  forged.FirstTick = room.sessions[0]->PredictedTick() + 1;
  forged.TickCount = 4;
  forged.Records.resize(4);
  for (auto& r : forged.Records) r.SetData(std::vector<uint8_t>{0xff, 0xff});
  std::vector<uint8_t> bytes;
  simkit::Encode(forged, bytes);
  room.transports[2]->Send(1, bytes);
  const int64_t before = room.sessions[0]->Statistics().MessagesDropped;
  ASSERT_TRUE(room.RunUntilVerified(40));
  EXPECT_GT(room.sessions[0]->Statistics().MessagesDropped, before);
  EXPECT_EQ(room.Checksum(0), room.Checksum(1));
  EXPECT_EQ(room.Checksum(0), room.Checksum(2));
}

TEST(SessionTest, PeersInOneProcessNameTheFieldOfADesync) {
  // The peers share the counter outside the frame: their verified frames part from tick 20 on.
  auto setup = MakeSetup(2, /*nonDeterministic=*/true);
  Sim::PeersOptions options;
  options.LatencyTicks = 1;
  auto summary = Sim::RunPeers(setup, 100, options);
  ASSERT_TRUE(summary.Desync.has_value()) << summary.Error;
  EXPECT_GE(summary.Desync->Tick, 20);
  ASSERT_TRUE(summary.Desync->Difference.has_value());
  EXPECT_EQ(summary.Desync->Difference->Component, "Character");
  EXPECT_EQ(summary.Desync->Difference->Field, "Shield");
}

class RunnerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    simkit::Runner::ShutdownAll();
    for (auto id : callbacks) simkit::Runner::RemoveGameStartedCallback(id);
  }
  std::vector<simkit::Runner::CallbackId> callbacks;
};

TEST_F(RunnerTest, StartsLocallyReachesEveryCallbackAndAdvancesWholeTicks) {
  Sim::MatchFactory factory(MakeSetup(1).Settings, sessiontest::WithMover(1));
  std::vector<std::string> heard;
  callbacks.push_back(simkit::Runner::AddGameStartedCallback([&](simkit::Runner& r) {
    if (r.Id() != "EXCERCISE_GAME") return;
    heard.push_back("offline");
    r.SendPlayerData(PlayerRef::FromSlot(0), sessiontest::PlayerRecord("me"));
  }));
  callbacks.push_back(simkit::Runner::AddGameStartedCallback([&](simkit::Runner& r) {
    if (r.Id()) return;
    heard.push_back("online");
  }));
  simkit::RunnerStartParameters params;
  params.ClientId = "EXCERCISE_GAME";
  params.RunnerId = "EXCERCISE_GAME";
  params.ConfigBytes = sessiontest::SoloConfig();
  auto started = simkit::Runner::StartGame(params, factory);
  ASSERT_TRUE(started) << started.Error();
  simkit::Runner& runner = *started.Value();
  EXPECT_EQ(simkit::Runner::Default(), &runner);
  EXPECT_EQ(heard, std::vector<std::string>{"offline"});
  EXPECT_TRUE(runner.IsLocalSlot(0));
  EXPECT_EQ(&runner.VerifiedFrame(), &runner.PredictedFrame());

  std::vector<int32_t> polls;
  const auto first = runner.SubscribePollInput([&](simkit::InputPoll& p) { polls.push_back(p.Tick); });
  runner.Update(0.5 / 60);
  EXPECT_EQ(runner.VerifiedFrame().Number(), 0);
  runner.Update(0.5 / 60);
  runner.Update(2.0 / 60);
  EXPECT_EQ(runner.VerifiedFrame().Number(), 3);
  EXPECT_EQ(polls, (std::vector<int32_t>{1, 2, 3}));
  auto& f = static_cast<Sim::Frame&>(runner.VerifiedFrame());
  EXPECT_EQ(f.PlayerDataOf(PlayerRef::FromSlot(0))->Tick, 1);
  EXPECT_EQ(f.Context()->GameConfigBytes, sessiontest::SoloConfig());

  // Several subscribers: each writes a record of its own, and the last one's stands.
  auto write = [](Sim::FireState state, int64_t angle) {
    return [=](simkit::InputPoll& p) {
      Sim::Input input{};
      input.FireState = state;
      input.FireAngle = simkit::FP::FromRaw(angle);
      Sim::Input::Write(*p.Out, input);
    };
  };
  runner.UnsubscribePollInput(first);
  runner.SubscribePollInput(write(Sim::FireState::RobotAttack, 7));
  const auto second = runner.SubscribePollInput(write(Sim::FireState::PilotSkill, 9));
  runner.Update(1.0 / 60);
  EXPECT_EQ(f.GetPlayerInput(0)->FireState, Sim::FireState::PilotSkill);
  EXPECT_EQ(f.GetPlayerInput(0)->FireAngle, simkit::FP::FromRaw(9));
  runner.UnsubscribePollInput(second);
  runner.Update(1.0 / 60);
  EXPECT_EQ(f.GetPlayerInput(0)->FireState, Sim::FireState::RobotAttack);

  simkit::Runner::ShutdownAll();
  EXPECT_EQ(simkit::Runner::Default(), nullptr);
}

TEST_F(RunnerTest, AMultiplayerStartThatDisagreesWithTheRoomFails) {
  Sim::MatchFactory factory(MakeSetup(1).Settings, sessiontest::WithMover(3));
  simkit::MemoryNetwork network(1);
  network.Join(5);
  auto& mine = network.Join(9);
  network.Join(2);
  simkit::RunnerStartParameters params;
  params.ConfigBytes = sessiontest::SoloConfig();
  params.Mode = SessionMode::Multiplayer;
  params.Transport = &mine;
  params.PlayerCount = 2;
  auto wrongCount = simkit::Runner::StartGame(params, factory);
  EXPECT_FALSE(wrongCount);
  EXPECT_NE(wrongCount.Error().find("room holds 3"), std::string::npos) << wrongCount.Error();
  params.PlayerCount = 3;
  params.LocalSlots = {0};
  EXPECT_FALSE(simkit::Runner::StartGame(params, factory));
  params.LocalSlots.clear();
  auto ok = simkit::Runner::StartGame(params, factory);
  ASSERT_TRUE(ok) << ok.Error();
  EXPECT_EQ(ok.Value()->LocalSlots(), std::vector<int32_t>{2});  // actors 2, 5, 9
  EXPECT_EQ(ok.Value()->ActorOfSlot(1), 5);
  params.ConfigBytes = {0xff};
  EXPECT_FALSE(simkit::Runner::StartGame(params, factory));
}

TEST_F(RunnerTest, ASlotTableFromTheRoomsCloseKeepsAPlayerGoneByTheStartAsAZeroSlotOnEveryPeer) {
  Sim::MatchFactory factory(MakeSetup(1).Settings, sessiontest::WithMover(3));
  simkit::MemoryNetwork network(1);
  // Actors 1, 2 and 4 were in the room when it closed; 2 left while the others were loading.
  std::vector<simkit::InputTransport*> peers = {&network.Join(1), &network.Join(4)};
  simkit::RunnerStartParameters params;
  params.ConfigBytes = sessiontest::SoloConfig();
  params.Mode = SessionMode::Multiplayer;
  params.PlayerCount = 3;
  params.SlotActors = {1, 2, 4};
  std::vector<simkit::Runner*> runners;
  for (auto* transport : peers) {
    params.Transport = transport;
    auto started = simkit::Runner::StartGame(params, factory);
    ASSERT_TRUE(started) << started.Error();
    runners.push_back(started.Value());
  }
  EXPECT_EQ(runners[0]->LocalSlots(), std::vector<int32_t>{0});
  EXPECT_EQ(runners[1]->LocalSlots(), std::vector<int32_t>{2});
  EXPECT_EQ(runners[1]->ActorOfSlot(1), 2);
  // Both peers verify alike, nobody waiting for the gone player's inputs.
  for (int32_t k = 0; k < 120; ++k) {
    for (auto* r : runners) r->Update(1.0 / 60);
    network.Advance(1);
  }
  ASSERT_GE(runners[1]->Game().VerifiedTick(), 100);
  // The first peer catches up with the second's verified tick.
  for (int32_t k = 0; k < 10 && runners[0]->Game().VerifiedTick() < runners[1]->Game().VerifiedTick(); ++k) {
    runners[0]->Update(0);
    network.Advance(1);
  }
  ASSERT_EQ(runners[0]->Game().VerifiedTick(), runners[1]->Game().VerifiedTick());
  EXPECT_EQ(runners[0]->VerifiedFrame().CalculateChecksum(), runners[1]->VerifiedFrame().CalculateChecksum());
  auto& f = static_cast<Sim::Frame&>(runners[0]->VerifiedFrame());
  EXPECT_EQ(f.GetPlayerInput(1)->MovementVector, simkit::FPVector2{});

  // The table must hold every actor present, in ascending order, and match the player count.
  simkit::MemoryNetwork other(2);
  auto& mine = other.Join(3);
  other.Join(5);
  params.Transport = &mine;
  for (const auto& table : {std::vector<int32_t>{3, 4}, std::vector<int32_t>{5, 3, 4}}) {
    params.SlotActors = table;
    params.PlayerCount = static_cast<int32_t>(table.size());
    EXPECT_FALSE(simkit::Runner::StartGame(params, factory));
  }
  params.SlotActors = {3, 4, 5};
  params.PlayerCount = 2;
  EXPECT_FALSE(simkit::Runner::StartGame(params, factory));
}

}  // namespace
