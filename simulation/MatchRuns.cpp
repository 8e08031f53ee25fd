#include "simulation/MatchRuns.h"

#include <algorithm>
#include <string>

#include "platform/simkit/MemoryNetwork.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/model/Frame.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/SessionGame.h"
#include "simulation/systems/SystemSetup.h"

namespace Sim {

namespace {

using simkit::PlayerRef;
using simkit::Session;
using simkit::SessionConfig;
using simkit::SessionMode;

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int32_t PlayerCountOf(const MatchRunSetup& setup) {
  if (setup.PlayerCount > 0) return setup.PlayerCount;
  return std::max<int32_t>(1, static_cast<int32_t>(setup.Players.size()));
}

// Everything one session needs, kept alive together.
struct Peer {
  simkit::MatchFactory::Match Match;
  std::unique_ptr<simkit::Session> Run;
};

simkit::Result<Peer> MakePeer(const MatchRunSetup& setup, std::span<const uint8_t> config, SessionConfig sessionConfig) {
  MatchFactory factory(setup.Settings, setup.ExtraSystems, setup.Assets);
  auto match = factory.Create(config);
  if (!match) return simkit::Result<Peer>::Fail(match.Error());
  Peer peer;
  peer.Match = std::move(match).Value();
  peer.Match.Context->GameConfigBytes.assign(config.begin(), config.end());
  sessionConfig.ConfigBytes.assign(config.begin(), config.end());
  sessionConfig.ContentHash = setup.ContentHash;
  sessionConfig.ChecksumInterval = setup.ChecksumInterval;
  auto session = Session::Create(*peer.Match.Context, peer.Match.MakeFrame, *peer.Match.Game, peer.Match.Start,
                                 std::move(sessionConfig));
  if (!session) return simkit::Result<Peer>::Fail(session.Error());
  peer.Run = std::move(session).Value();
  if (setup.FrameInputs) {
    Session* run = peer.Run.get();
    peer.Run->OnPollInput = [script = setup.FrameInputs, run](simkit::InputPoll& poll) {
      Input input;
      bool repeatable = true;
      script(static_cast<Frame&>(run->PredictedFrame()), poll.Player.Slot(), poll.Tick, input, repeatable);
      Input::Write(*poll.Out, input);
      poll.Repeatable = repeatable;
    };
  } else {
    const InputScript script = setup.Inputs ? setup.Inputs : ScriptedInputs(1);
    peer.Run->OnPollInput = [script](simkit::InputPoll& poll) {
      Input input;
      bool repeatable = true;
      script(poll.Player.Slot(), poll.Tick, input, repeatable);
      Input::Write(*poll.Out, input);
      poll.Repeatable = repeatable;
    };
  }
  const std::vector<std::vector<uint8_t>> players = setup.Players;
  peer.Run->OnGameStarted = [players](Session& s) {
    for (int32_t slot = 0; slot < static_cast<int32_t>(players.size()); ++slot) {
      if (s.Config().Mode == SessionMode::Multiplayer && !s.IsLocalSlot(slot)) continue;
      s.SendPlayerData(PlayerRef::FromSlot(slot), players[static_cast<size_t>(slot)]);
    }
  };
  return peer;
}

Frame& Verified(Session& s) { return static_cast<Frame&>(s.VerifiedFrame()); }

// Steps a local or sync-test session `ticks` times, or until its verified frame is over.
void StepFor(Session& s, const MatchRunSetup& setup, int32_t ticks) {
  for (int32_t t = 0; t < ticks && !s.Stopped(); ++t) {
    s.Step();
    if (setup.Progress) setup.Progress(Verified(s));
    if (setup.UntilEnd && IsMatchOver(Verified(s))) break;
  }
}

// A peer's verified frame as of `tick`, rebuilt from its kept snapshot (null when not kept). The
// players' set-up records, which snapshots do not carry, come from the current verified frame.
std::unique_ptr<simkit::Frame> FrameAt(Peer& peer, int32_t tick) {
  const std::vector<uint8_t>* bytes = peer.Run->VerifiedSnapshot(tick);
  if (!bytes) return nullptr;
  auto frame = peer.Match.MakeFrame();
  frame->SetContext(&peer.Run->Context());
  frame->CopyFrom(peer.Run->VerifiedFrame());
  if (!frame->Load(*bytes).empty()) return nullptr;
  return frame;
}

std::vector<int32_t> AllSlots(int32_t count) {
  std::vector<int32_t> slots;
  for (int32_t s = 0; s < count; ++s) slots.push_back(s);
  return slots;
}

}  // namespace

MatchFactory::MatchFactory(simkit::KitSettings settings, ExtraSystems extra, std::shared_ptr<const simkit::AssetDB> assets)
    : settings_(std::move(settings)), extra_(std::move(extra)), assets_(std::move(assets)) {}

simkit::Result<simkit::MatchFactory::Match> MatchFactory::Create(std::span<const uint8_t> configBytes) {
  using R = simkit::Result<Match>;
  auto decoded = RuntimeConfig::FromByteArray(configBytes);
  if (!decoded) return R::Fail("set-up record: " + decoded.Error());
  auto config = std::make_shared<const RuntimeConfig>(std::move(decoded).Value());
  if (const std::string error = SetupError(*config, assets_.get()); !error.empty()) return R::Fail("set-up record: " + error);
  // The content's capacities, whatever the caller's settings say: every peer lays its frames out alike.
  auto settings = MatchSettings(settings_, *config, assets_.get());
  if (!settings) return R::Fail("set-up record: " + settings.Error());
  const simkit::KitSettings& kit = settings.Value();
  auto layout = Frame::MakeLayout(kit);
  auto systems = SystemSetup::CreateSystems(*config, config->SimulationConfig);
  if (extra_) extra_(systems);
  Match match;
  match.Context = std::make_unique<simkit::FrameContext>(layout, std::move(systems));
  match.Context->GameConfig = config;
  match.Context->Assets = assets_;
  match.Context->Tasks().SetWorkerCount(kit.WorkerCount);
  match.Context->GameConfigBytes.assign(configBytes.begin(), configBytes.end());
  match.MakeFrame = [layout] { return std::make_unique<Frame>(layout); };
  // Bots 0 to 9 are all the rules create.
  match.Game = std::make_unique<SessionGame>(std::clamp(config->AICount, 0, MaxBuiltBots));
  match.Start.Seed = config->Seed;
  match.Start.Map = config->Map;
  match.Start.DeltaTime = kit.DeltaTime;
  return match;
}

InputScript ScriptedInputs(uint64_t seed) {
  return [seed](int32_t slot, int32_t tick, Input& input, bool& repeatable) {
    const uint64_t phase = Mix(seed * 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(slot) * 1000003ULL +
                               static_cast<uint64_t>(tick / 30));
    const uint64_t now = Mix(phase ^ static_cast<uint64_t>(tick));
    // A direction of length at most 1: each component in [-1, 1) in raw FP.
    input.MovementVector = {simkit::FP::FromRaw(static_cast<int64_t>(phase % 131072) - 65536),
                            simkit::FP::FromRaw(static_cast<int64_t>((phase >> 20) % 131072) - 65536)};
    if (now % 5 == 0) {
      input.FireState = FireState::RobotAttack;
      input.FireAngle = simkit::FP::FromRaw(static_cast<int64_t>((now >> 8) % 411775) - 205887);
      input.FireMagnitude = simkit::FP::FromRaw(static_cast<int64_t>((now >> 32) % 65537));
    }
    input.Fire.Update(1, now % 7 == 0);
    input.HealKit.Update(1, now % 53 == 0);
    repeatable = now % 11 != 0;
  };
}

RunSummary RunSyncTest(const MatchRunSetup& setup, int32_t ticks) {
  RunSummary summary;
  SessionConfig config;
  config.Mode = SessionMode::SyncTest;
  config.PlayerCount = PlayerCountOf(setup);
  config.LocalSlots = AllSlots(config.PlayerCount);
  auto peer = MakePeer(setup, setup.ConfigBytes, std::move(config));
  if (!peer) {
    summary.Error = peer.Error();
    return summary;
  }
  Session& s = *peer.Value().Run;
  try {
    s.Start();
    StepFor(s, setup, ticks);
    s.Finish();
  } catch (const simkit::SimulationError& e) {
    summary.Error = e.what();
  }
  summary.Ticks = s.VerifiedTick();
  summary.Checksum = s.VerifiedFrame().CalculateChecksum();
  summary.Outcome = OutcomeOf(Verified(s));
  summary.Desync = s.Desync();
  if (summary.Desync) summary.Error = "sync test: " + summary.Desync->Describe();
  return summary;
}

RecordedRun RecordReplay(const MatchRunSetup& setup, int32_t ticks) {
  RecordedRun run;
  SessionConfig config;
  config.Mode = SessionMode::Local;
  config.PlayerCount = PlayerCountOf(setup);
  config.LocalSlots = AllSlots(config.PlayerCount);
  config.RecordReplay = true;
  auto peer = MakePeer(setup, setup.ConfigBytes, std::move(config));
  if (!peer) {
    run.Summary.Error = peer.Error();
    return run;
  }
  Session& s = *peer.Value().Run;
  try {
    s.Start();
    StepFor(s, setup, ticks);
    s.Finish();
  } catch (const simkit::SimulationError& e) {
    run.Summary.Error = e.what();
  }
  run.Summary.Ticks = s.VerifiedTick();
  run.Summary.Checksum = s.VerifiedFrame().CalculateChecksum();
  run.Summary.Outcome = OutcomeOf(Verified(s));
  run.Replay = s.Recorded().ToBytes();
  return run;
}

PlaybackSummary PlayReplay(std::span<const uint8_t> bytes, const MatchRunSetup& setup) {
  PlaybackSummary result;
  simkit::ReplayLoad load = simkit::ReadReplay(bytes, setup.ContentHash);
  if (!load) {
    result.ReplayError = load.Error;
    result.Summary.Error = load.Message;
    return result;
  }
  const simkit::Replay& replay = *load.Value;
  SessionConfig config;
  config.Mode = SessionMode::Replay;
  config.PlayerCount = replay.PlayerCount;
  config.Playback = &replay;
  MatchRunSetup playback = setup;
  playback.Players.clear();  // the records come from the file
  auto peer = MakePeer(playback, replay.Config, std::move(config));
  if (!peer) {
    result.ReplayError = simkit::ReplayError::Malformed;
    result.Summary.Error = "replay: " + peer.Error();
    return result;
  }
  Session& s = *peer.Value().Run;
  try {
    s.Start();
    while (!s.PlaybackFinished() && !s.Stopped()) s.Step();
  } catch (const simkit::SimulationError& e) {
    result.Summary.Error = e.what();
  }
  result.Summary.Ticks = s.VerifiedTick();
  result.Summary.Checksum = s.VerifiedFrame().CalculateChecksum();
  result.Summary.Outcome = OutcomeOf(Verified(s));
  result.Summary.Desync = s.Desync();
  if (s.Desync()) result.Summary.Error = "replay desync at tick " + std::to_string(s.Desync()->Tick);
  return result;
}

std::string StallReport::Describe() const {
  return "stall: actor " + std::to_string(Actor) + " verified no tick after " + std::to_string(Tick);
}

PeersSummary RunPeers(const MatchRunSetup& setup, int32_t ticks, const PeersOptions& options) {
  PeersSummary summary;
  if (options.Peers < 1 || options.Peers > Input::MAX_COUNT) {
    summary.Error = "peers: between 1 and 22 peers";
    return summary;
  }
  simkit::NetworkFaults faults;
  faults.LatencyTicks = options.LatencyTicks;
  faults.JitterTicks = options.JitterTicks;
  faults.Loss = options.Drop;
  faults.Duplication = options.Duplication;
  faults.ReliableExtraTicks = options.ReliableExtraTicks;
  simkit::MemoryNetwork network(options.NetworkSeed, faults);
  std::vector<simkit::InputTransport*> transports;
  for (int32_t i = 0; i < options.Peers; ++i) transports.push_back(&network.Join(i + 1));
  std::vector<Peer> peers;
  for (int32_t i = 0; i < options.Peers; ++i) {
    SessionConfig config;
    config.Mode = SessionMode::Multiplayer;
    config.PlayerCount = options.Peers;
    config.LocalSlots = {i};
    config.Transport = transports[static_cast<size_t>(i)];
    config.LastTick = ticks;
    config.KeptVerifiedSnapshots = Session::Window;
    auto peer = MakePeer(setup, setup.ConfigBytes, std::move(config));
    if (!peer) {
      summary.Error = peer.Error();
      return summary;
    }
    peers.push_back(std::move(peer).Value());
    Session& s = *peers.back().Run;
    const int32_t actor = i + 1;
    s.OnDesync = [&summary, actor](const simkit::DesyncReport& r) {
      if (summary.Desync) return;
      summary.Desync = r;
      summary.DesyncActor = actor;
    };
    if (options.OnPeerStarted) options.OnPeerStarted(i, s);
  }
  std::vector<bool> left(peers.size(), false);
  std::vector<int32_t> lastVerified(peers.size(), 0);
  std::vector<int64_t> lastProgress(peers.size(), 0);
  // UntilEnd: the first verified tick where the match is over, found by whichever peer gets there
  // first (verified frames are alike on every peer); 0 until then.
  int32_t endTick = 0;
  try {
    for (Peer& p : peers) p.Run->Start();
    for (int64_t now = 1;; ++now) {
      for (const PeerLeave& leave : options.Leaves) {
        if (leave.AtTick == now && leave.Peer >= 0 && leave.Peer < options.Peers && !left[static_cast<size_t>(leave.Peer)]) {
          left[static_cast<size_t>(leave.Peer)] = true;
          transports[static_cast<size_t>(leave.Peer)]->Disconnect();
        }
      }
      bool done = true;
      for (size_t i = 0; i < peers.size(); ++i) {
        if (left[i]) continue;
        Session& s = *peers[i].Run;
        const int32_t before = s.VerifiedTick();
        s.Step();
        if (setup.UntilEnd && endTick == 0 && s.VerifiedTick() > before && IsMatchOver(Verified(s))) {
          // Several ticks may have been verified in this step: the first over one among them.
          endTick = s.VerifiedTick();
          for (int32_t t = before + 1; t < s.VerifiedTick(); ++t) {
            auto frame = FrameAt(peers[i], t);
            if (frame && IsMatchOver(static_cast<Frame&>(*frame))) {
              endTick = t;
              break;
            }
          }
        }
        if (s.VerifiedTick() != lastVerified[i]) {
          lastVerified[i] = s.VerifiedTick();
          lastProgress[i] = now;
        }
        const int32_t target = endTick > 0 ? endTick : ticks;
        if (s.VerifiedTick() < target) done = false;
        if (!summary.Stall && s.VerifiedTick() < target && now - lastProgress[i] >= options.StallTicks)
          summary.Stall = StallReport{static_cast<int32_t>(i) + 1, s.VerifiedTick()};
      }
      network.Advance(1);
      if (setup.Progress) {
        for (size_t i = 0; i < peers.size(); ++i) {
          if (left[i]) continue;
          setup.Progress(Verified(*peers[i].Run));
          break;
        }
      }
      if (done || summary.Desync || summary.Stall) break;
    }
  } catch (const simkit::SimulationError& e) {
    summary.Error = e.what();
  }
  bool outcomeTaken = false;
  for (size_t i = 0; i < peers.size(); ++i) {
    Session& s = *peers[i].Run;
    PeerSummary p;
    p.Actor = static_cast<int32_t>(i) + 1;
    p.Left = left[i];
    p.VerifiedTick = s.VerifiedTick();
    p.Stats = s.Statistics();
    Frame* frame = &Verified(s);
    std::unique_ptr<simkit::Frame> past;
    if (endTick > 0 && !left[i] && s.VerifiedTick() > endTick) {
      past = FrameAt(peers[i], endTick);
      if (past) {
        frame = static_cast<Frame*>(past.get());
        p.VerifiedTick = endTick;
      } else if (summary.Error.empty()) {
        summary.Error = "peers: actor " + std::to_string(p.Actor) + " no longer holds tick " + std::to_string(endTick);
      }
    }
    p.VerifiedChecksum = frame->CalculateChecksum();
    if (!left[i] && !outcomeTaken) {
      summary.Outcome = OutcomeOf(*frame);
      outcomeTaken = true;
    }
    summary.Peers.push_back(p);
  }
  if (summary.Desync && !summary.Desync->Difference && summary.Desync->RemoteActor > 0) {
    // Both frames are in this process: name the first differing field.
    const simkit::DesyncReport& r = *summary.Desync;
    Session& mine = *peers[static_cast<size_t>(summary.DesyncActor - 1)].Run;
    Session& theirs = *peers[static_cast<size_t>(r.RemoteActor - 1)].Run;
    const auto* a = mine.VerifiedSnapshot(r.Tick);
    const auto* b = theirs.VerifiedSnapshot(r.Tick);
    if (a && b) {
      auto fa = peers[0].Match.MakeFrame();
      auto fb = peers[0].Match.MakeFrame();
      if (fa->Load(*a).empty() && fb->Load(*b).empty()) summary.Desync->Difference = simkit::CompareFrames(*fa, *fb);
    }
  }
  if (summary.Error.empty()) {
    if (summary.Desync) {
      summary.Error = summary.Desync->Describe();
    } else if (summary.Stall) {
      summary.Error = summary.Stall->Describe();
    } else {
      const PeerSummary* first = nullptr;
      for (const PeerSummary& p : summary.Peers) {
        if (p.Left) continue;
        if (!first) first = &p;
        if (p.VerifiedChecksum != first->VerifiedChecksum && summary.Error.empty())
          summary.Error = "peers: actor " + std::to_string(p.Actor) + " ended with another verified checksum than actor " +
                          std::to_string(first->Actor);
      }
    }
  }
  return summary;
}

}  // namespace Sim
