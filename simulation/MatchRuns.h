#pragma once
// Headless runs of a match through the kit's session: a sync test, recording a replay, playing
// one back, and several peers in one process over an in-memory network on a simulated clock
// (stepped one tick at a time, never wall time). They serve the krothals-match flags and the tests.
//
// Every run starts from the set-up record's bytes as a peer receives them, sends each player's
// record (Players[i] for slot i) from the game-started callback, and polls each local slot's input
// from an InputScript or, given one, a FrameInputScript that reads the newest frame. A run either
// simulates a fixed number of ticks or, with UntilEnd, stops at the first verified frame where the
// match is over (IsMatchOver), the tick count being its cap.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Replay.h"
#include "platform/simkit/Runner.h"
#include "platform/simkit/Session.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/model/Input.h"

namespace Sim {

// Builds this game's matches for the kit: decodes the RuntimeConfig, lays the frame out with the
// capacities of the content's simulation configuration (MatchSettings: the caller's settings give
// only the tick length and the worker count when the content has one), creates the system list (SystemSetup), with `extra` systems appended (tests), and
// gives the match the loaded content (none for tests that need no assets).
class MatchFactory final : public simkit::MatchFactory {
 public:
  using ExtraSystems = std::function<void(std::vector<std::unique_ptr<simkit::SystemBase>>&)>;
  explicit MatchFactory(simkit::KitSettings settings = simkit::KitSettings::Default(), ExtraSystems extra = {},
                        std::shared_ptr<const simkit::AssetDB> assets = nullptr);
  simkit::Result<Match> Create(std::span<const uint8_t> configBytes) override;

 private:
  simkit::KitSettings settings_;
  ExtraSystems extra_;
  std::shared_ptr<const simkit::AssetDB> assets_;
};

// Fills the input of `slot` for `tick`; `repeatable` starts true.
using InputScript = std::function<void(int32_t slot, int32_t tick, Input& input, bool& repeatable)>;
// A fixed pseudo-random script: each slot walks in a direction it changes every 30 ticks, aims
// now and then and presses Fire or HealKit on some ticks; the same on every machine.
InputScript ScriptedInputs(uint64_t seed);

struct MatchRunSetup {
  std::vector<uint8_t> ConfigBytes;               // an encoded RuntimeConfig
  std::vector<std::vector<uint8_t>> Players;      // encoded RuntimePlayer of slot i
  int32_t PlayerCount = 0;                        // 0: one slot per record in Players, at least 1
  simkit::KitSettings Settings = simkit::KitSettings::Default();
  uint64_t ContentHash = 0;                       // of the loaded content; 0 when none
  std::shared_ptr<const simkit::AssetDB> Assets;  // the loaded content; none for tests
  InputScript Inputs;                             // none: ScriptedInputs(1)
  FrameInputScript FrameInputs;                   // when set, polled instead of Inputs
  bool UntilEnd = false;                          // stop when the match is over
  // Called after each step with the (first present peer's) verified frame: progress reports.
  std::function<void(Frame& verified)> Progress;
  MatchFactory::ExtraSystems ExtraSystems;        // tests
  int32_t ChecksumInterval = 60;                  // replays
};

struct RunSummary {
  std::string Error;  // empty when the run completed; a desync's description otherwise
  int32_t Ticks = 0;  // verified ticks simulated
  uint64_t Checksum = 0;  // of the last verified frame
  std::optional<simkit::DesyncReport> Desync;
  MatchOutcome Outcome;  // of the last verified frame
  bool Ok() const { return Error.empty(); }
};

// Every tick simulated, rolled back and simulated again 8 ticks later; the last ticks are checked
// at the end too.
RunSummary RunSyncTest(const MatchRunSetup& setup, int32_t ticks);

struct RecordedRun {
  RunSummary Summary;
  std::vector<uint8_t> Replay;  // the replay file
};
RecordedRun RecordReplay(const MatchRunSetup& setup, int32_t ticks);

struct PlaybackSummary {
  RunSummary Summary;
  simkit::ReplayError ReplayError = simkit::ReplayError::None;
};
// Plays a replay file with `setup`'s settings, content hash and extra systems (its set-up record,
// inputs and players come from the file). A file that does not load is refused before anything is
// simulated; a frame checksum that differs is a desync error naming the tick.
PlaybackSummary PlayReplay(std::span<const uint8_t> replay, const MatchRunSetup& setup);

struct PeerLeave {
  int32_t Peer = 0;    // index of the peer (actor Peer + 1)
  int32_t AtTick = 0;  // simulated tick at which it disconnects
};

struct PeersOptions {
  int32_t Peers = 2;
  int32_t LatencyTicks = 0;
  double Drop = 0;         // loss probability of each unreliable message
  int32_t JitterTicks = 0;
  double Duplication = 0;
  int32_t ReliableExtraTicks = 0;  // announcements (set-up records) arrive this much later
  uint64_t NetworkSeed = 1;
  std::vector<PeerLeave> Leaves;
  // A peer whose verified tick does not move for this many simulated ticks has stalled.
  int32_t StallTicks = 600;
  // Called for each peer once its session exists, before it starts (prediction area, hooks).
  std::function<void(int32_t peer, simkit::Session& session)> OnPeerStarted;
};

struct PeerSummary {
  int32_t Actor = 0;
  bool Left = false;
  // The last verified tick and its checksum; with UntilEnd, the tick where the match was over.
  int32_t VerifiedTick = 0;
  uint64_t VerifiedChecksum = 0;
  simkit::Session::Stats Stats;
};

struct StallReport {
  int32_t Actor = 0;
  int32_t Tick = 0;  // the verified tick it stayed at
  std::string Describe() const;
};

struct PeersSummary {
  std::string Error;  // empty when every peer still present verified the last tick alike
  std::vector<PeerSummary> Peers;
  std::optional<simkit::DesyncReport> Desync;
  int32_t DesyncActor = 0;  // the peer that reported it
  std::optional<StallReport> Stall;
  MatchOutcome Outcome;  // of the first present peer's frame at its VerifiedTick
  bool Ok() const { return Error.empty(); }
};
// N peers (actors 1..N, slot i for actor i + 1), each verifying `ticks` ticks; with UntilEnd,
// each until it has verified the first tick where the match is over (the same tick on every peer,
// whose checksums are then compared), or `ticks` at most.
PeersSummary RunPeers(const MatchRunSetup& setup, int32_t ticks, const PeersOptions& options);

}  // namespace Sim
