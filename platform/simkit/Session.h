#pragma once
// A match session: the verified frame, the predicted frame, the inputs that lead from one to the
// other, and the delivery of the ticks' events. One class serves every mode:
//   Local        one machine, every slot's input local; each tick is verified as it is simulated
//   Multiplayer  peers exchange inputs over an InputTransport; ticks are predicted ahead of the
//                confirmed inputs and re-simulated when the verified frame moves
//   SyncTest     as Local, and every tick is rolled back and simulated again 8 ticks later,
//                comparing checksums
//   Replay       the inputs and set-up records come from a recorded match
//
// Each tick, in this order: the frame number goes up; every slot below the player count gets its
// input (SessionGame::ApplyInput); the set-up records landing on this tick are stored into the
// frame and the player-data-set signal is raised for each, in ascending slot order; the enabled
// systems update. Then the tick's events are delivered: a verified tick's synced events after it
// is simulated and before the next one is; unsynced events after the predicted ticks are simulated.
//
// Frames. The verified frame V is the newest tick whose inputs are all confirmed; the predicted
// frame is the newest simulated tick, V plus at most MaxPrediction predicted ticks. In Local,
// SyncTest and Replay mode, and whenever nothing is pending, the predicted frame is V itself.
// A newly verified tick is always simulated from the previous V with the confirmed inputs and
// culling off: a predicted frame is never promoted (peers cull different areas). When V moves,
// the predicted ticks are simulated again from it with culling on; this is skipped only when no
// prediction area was in use and every confirmed input equalled the prediction it replaced.
//
// Inputs. A slot without a confirmed input for a tick is predicted with its newest earlier
// confirmed record when that one is repeatable, else with the zero record. A player who left gets
// the zero record from the tick after the one the master announced.
//
// Set-up records ride in the sender's input stream: SendPlayerData marks the slot's record of the
// first tick whose local input has not been sent yet (tick 1 from the game-started callback), and
// no peer verifies that tick before it holds the bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BitStream.h"
#include "EventDispatcher.h"
#include "Frame.h"
#include "FrameContext.h"
#include "FrameDiff.h"
#include "InputMessage.h"
#include "InputRecord.h"
#include "InputTransport.h"
#include "LocalSession.h"
#include "Replay.h"
#include "Result.h"
#include "Simulation.h"

namespace simkit {

enum class SessionMode { Local, Multiplayer, SyncTest, Replay };

// One poll of a local slot's input for the coming tick: the callback writes the game's network
// form into Out and says whether the record may be repeated for a later tick whose input is late.
struct InputPoll {
  PlayerRef Player;
  int32_t Tick = 0;
  BitStream* Out = nullptr;
  bool Repeatable = false;
};

struct SessionConfig {
  SessionMode Mode = SessionMode::Local;
  int32_t PlayerCount = 1;
  // Local and SyncTest: the slots whose input is polled (the others get the zero record).
  // Multiplayer: the local actor's slot from the slot table.
  std::vector<int32_t> LocalSlots;
  // Multiplayer: the room, and the actor of each slot (actors in ascending number own slots 0..n-1).
  // Without a slot table the actors present at the start make it. A given one must hold every
  // actor present; an actor of it who is gone by the start gets the zero record from tick 1.
  InputTransport* Transport = nullptr;
  std::vector<int32_t> SlotActors;
  // Replay mode: the recorded match (checked when it was read). Not owned.
  const Replay* Playback = nullptr;
  // Recording a replay: the set-up record and the content hash go into its header.
  bool RecordReplay = false;
  std::vector<uint8_t> ConfigBytes;
  uint64_t ContentHash = 0;
  // Replays carry a frame checksum after every this many ticks.
  int32_t ChecksumInterval = 60;
  // The match's last tick (0: none): no tick after it is polled or simulated, while the peers go
  // on exchanging what the others still need to verify it. Headless runs end this way.
  int32_t LastTick = 0;
  // Multiplayer in one process: keep the serialized verified frames of this many recent ticks, so
  // that a desync can be compared field by field with another peer's (0: keep none).
  int32_t KeptVerifiedSnapshots = 0;
};

struct DesyncReport {
  int32_t Tick = 0;
  int32_t RemoteActor = -1;  // multiplayer: the peer whose checksum differed
  uint64_t LocalChecksum = 0;
  uint64_t RemoteChecksum = 0;
  // Where both frames were at hand (sync test, peers in one process).
  std::optional<FrameDifference> Difference;
  std::string Describe() const;
};

class Session {
 public:
  static constexpr int32_t MaxPrediction = 8;
  // Ticks of input kept per slot; records further ahead of the verified tick are dropped.
  static constexpr int32_t Window = 64;
  static constexpr int32_t SyncTestDistance = 8;
  // 1/60 s in the units Update counts time in (1e9 per tick).
  static constexpr int64_t TickUnits = 1000000000;

  using FrameFactory = std::function<std::unique_ptr<Frame>()>;

  // Checks the configuration (player count, local slots, slot table, replay) and builds the frames.
  static Result<std::unique_ptr<Session>> Create(FrameContext& context, FrameFactory makeFrame, SessionGame& game,
                                                 StartParameters start, SessionConfig config);
  ~Session();

  std::function<void(InputPoll&)> OnPollInput;
  // Called once, when Start has run the systems' start-up.
  std::function<void(Session&)> OnGameStarted;
  // A desync was found (sync test, replay playback, or a peer's checksum of a verified tick).
  std::function<void(const DesyncReport&)> OnDesync;
  // Every tick once it is verified, with its verified frame (read only), in tick order.
  std::function<void(int32_t tick, Frame& verified)> OnVerifiedTick;
  EventDispatcher& Events() { return events_; }

  void Start();
  // Advances by whole ticks of 1/60 s, carrying the remainder to the next call. Multiplayer: first
  // drains the transport, and at the end sends every peer what it has not acknowledged, also when
  // stalled. With MaxPrediction ticks pending the time is dropped, not banked.
  void Update(double seconds);
  // Exactly one tick's worth of time.
  void Step() { advance(TickUnits); }
  // A set-up record for `player`; false (nothing sent) for a slot this peer does not own, a record
  // over 8192 bytes, or in replay playback.
  bool SendPlayerData(PlayerRef player, std::vector<uint8_t> bytes);
  // The area the client shows; predicted ticks cull cullable entities outside it.
  void SetPredictionArea(FPVector2 center, FP radius);
  void ClearPredictionArea();
  // The area as last set; its centre and radius keep their last values once cleared.
  bool PredictionAreaSet() const { return areaSet_; }
  FPVector2 PredictionAreaCenter() const { return areaCenter_; }
  FP PredictionAreaRadius() const { return areaRadius_; }
  // Sync test: checks the ticks since the last check. Replay recording: adds the final checksum.
  void Finish();

  bool Started() const { return started_; }
  // A sync-test or playback desync stopped the session.
  bool Stopped() const { return stopped_; }
  // Replay mode: every recorded tick has been played.
  bool PlaybackFinished() const;
  Frame& VerifiedFrame() { return *verified_; }
  // No tick ahead of the verified one (always so in the local modes, whose handlers hear a tick's
  // events before the predicted tick catches up): the verified frame.
  Frame& PredictedFrame() { return predictedTick_ <= verifiedTick_ ? *verified_ : *predicted_; }
  int32_t VerifiedTick() const { return verifiedTick_; }
  int32_t PredictedTick() const { return predictedTick_; }
  const SessionConfig& Config() const { return config_; }
  FrameContext& Context() { return context_; }
  int32_t PlayerCount() const { return config_.PlayerCount; }
  const std::vector<int32_t>& LocalSlots() const { return config_.LocalSlots; }
  bool IsLocalSlot(int32_t slot) const;
  // Multiplayer: the room actor of a slot; -1 otherwise or out of range.
  int32_t ActorOfSlot(int32_t slot) const;
  const std::optional<DesyncReport>& Desync() const { return desync_; }
  // The recorded replay so far (RecordReplay).
  const Replay& Recorded() const { return recorded_; }
  // A kept serialized verified frame (KeptVerifiedSnapshots), or null.
  const std::vector<uint8_t>* VerifiedSnapshot(int32_t tick) const;

  struct Stats {
    int64_t Rollbacks = 0;         // re-simulations of the predicted ticks
    int64_t ResimulatedTicks = 0;
    int64_t StalledTicks = 0;      // ticks of time dropped with MaxPrediction pending
    int64_t SkippedTicks = 0;      // ticks skipped to let slower peers catch up
    int64_t MessagesDropped = 0;   // malformed or refused messages
  };
  const Stats& Statistics() const { return stats_; }

 private:
  struct SlotState;
  struct PeerState;
  struct CheckedSum {
    int32_t Tick = -1;
    uint64_t Value = 0;
  };

  Session(FrameContext& context, FrameFactory makeFrame, SessionGame& game, StartParameters start, SessionConfig config);

  void advance(int64_t units);
  void tick();
  void pollLocal(int32_t tick);
  void simulate(Frame& frame, int32_t tick, bool verifiedRun, bool culling);
  void applyInputs(Frame& frame);
  const InputRecord& inputFor(int32_t slot, int32_t tick, bool verifiedRun);
  bool confirmed(int32_t slot, int32_t tick) const;
  const InputRecord* confirmedRecord(int32_t slot, int32_t tick) const;
  void confirm(int32_t slot, int32_t tick, const InputRecord& record);
  bool canVerify(int32_t tick) const;
  const std::shared_ptr<const std::vector<uint8_t>>* landingFor(int32_t slot, int32_t tick,
                                                               const InputRecord& record) const;
  // Verifies every tick that can be, then re-predicts when the verified frame moved.
  void advanceVerified();
  void verifyNext();
  void repredict();
  void afterVerified(int32_t tick);
  void deliverVerified(Frame& frame, int32_t tick);
  void deliverPredicted(Frame& frame, int32_t tick);
  void releaseDelivered(int32_t index);
  void syncCheck(bool final);
  void reportDesync(DesyncReport report, bool stop);

  // multiplayer
  void receive();
  void onInputs(const InputsMessage& m);
  void onPlayerData(const PlayerDataMessage& m);
  void onLeaveReport(const LeaveReportMessage& m);
  void onLeaveTick(const LeaveTickMessage& m);
  void checkMembership();
  void announceLeaveTicks();
  void applyLeaveTick(int32_t leaver, int32_t lastTick);
  void compareChecksum(int32_t actor, int32_t tick, uint64_t value);
  bool aheadOfPeers() const;
  void send();
  PeerState* peer(int32_t actor);
  int32_t masterActor() const;
  std::vector<int32_t> slotsOf(int32_t actor) const;

  FrameContext& context_;
  SessionGame& game_;
  StartParameters start_;
  SessionConfig config_;
  Simulation simulation_;
  EventDispatcher events_;
  std::unique_ptr<Frame> verified_;
  std::unique_ptr<Frame> predicted_;
  std::unique_ptr<Frame> scratch_;
  std::vector<std::unique_ptr<Frame>> saved_;  // sync test: frames of the unchecked ticks
  std::vector<uint64_t> savedChecksums_;
  int32_t checkedTick_ = 0;

  std::vector<SlotState> slots_;
  std::vector<PeerState> peers_;
  // Set-up records by (tick, slot) that land on that tick.
  std::map<std::pair<int32_t, int32_t>, std::shared_ptr<const std::vector<uint8_t>>> landings_;
  std::vector<const InputRecord*> applied_;  // this tick's record per slot
  std::function<void(Frame&)> beforeSystems_;
  int32_t simulatingTick_ = 0;
  bool simulatingVerified_ = false;

  bool started_ = false;
  bool stopped_ = false;
  int32_t verifiedTick_ = 0;
  int32_t predictedTick_ = 0;
  int64_t units_ = 0;      // time not yet spent, in TickUnits per tick
  int64_t localTime_ = 0;  // whole ticks of time seen by Update
  bool areaSet_ = false;
  FPVector2 areaCenter_;
  FP areaRadius_;
  bool chainCulled_ = false;   // the predicted ticks were simulated with culling
  bool mispredicted_ = false;  // a confirmed input differs from the prediction a predicted tick used

  // Unsynced events delivered from predicted ticks, by tick % Window.
  std::vector<EventList> delivered_;
  std::vector<int32_t> deliveredTick_;
  std::vector<std::pair<int32_t, int32_t>> keyScratch_;
  std::vector<uint8_t> matchedScratch_;

  std::vector<CheckedSum> ownChecksums_;  // by tick % Window
  CheckedSum lastChecksum_;
  // Each kept snapshot holds its own bytes only; frames are serialized into snapshotScratch_ (sized
  // for the largest frame) and copied from there.
  std::vector<std::vector<uint8_t>> snapshots_;
  std::vector<int32_t> snapshotTicks_;
  std::vector<uint8_t> snapshotScratch_;
  std::optional<DesyncReport> desync_;
  Replay recorded_;
  std::vector<int64_t> sentAt_;  // local time each local record was first sent, by tick % Window
  std::vector<uint8_t> messageBuffer_;
  InputsMessage inbound_;
  InputsMessage outbound_;
  // Leave reports: leaver -> reporter -> newest tick of the leaver's input the reporter holds.
  std::map<int32_t, std::map<int32_t, int32_t>> leaveReports_;
  Stats stats_;
};

}  // namespace simkit
