#pragma once
// The runner: what the client starts a match with and talks to while it runs. It builds the match
// from the set-up record's bytes through the game's MatchFactory, holds its Session, and advances
// it from the client's per-frame Update.
//
// Runners are kept in a process-wide list in start order; the first one still running is the
// default runner. Game-started callbacks are process-wide too: every registered callback hears
// every runner that starts, and each filters by the runner's id ("EXCERCISE_GAME" for offline
// runs, none for online ones). A fault that stops the match (SimulationError) stops the runner
// with its message instead of leaving the frame half-ticked.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Result.h"
#include "Session.h"
#include "View.h"

namespace simkit {

// What a game provides to run a match from its set-up record.
class MatchFactory {
 public:
  struct Match {
    std::unique_ptr<FrameContext> Context;
    Session::FrameFactory MakeFrame;
    std::unique_ptr<SessionGame> Game;
    StartParameters Start;
  };
  virtual ~MatchFactory() = default;
  // An error for bytes that are not a valid set-up record.
  virtual Result<Match> Create(std::span<const uint8_t> configBytes) = 0;
};

struct RunnerStartParameters {
  std::string ClientId;
  std::vector<uint8_t> ConfigBytes;  // the match set-up record
  SessionMode Mode = SessionMode::Local;
  int32_t PlayerCount = 1;
  // Local and sync test: slots 0..LocalPlayerCount-1 are polled unless LocalSlots names them.
  // Multiplayer: one local player, whose slot is the local actor's place in the room.
  int32_t LocalPlayerCount = 1;
  std::vector<int32_t> LocalSlots;
  std::optional<std::string> RunnerId;
  InputTransport* Transport = nullptr;  // multiplayer; not owned
  // Multiplayer: the room's players when it closed, ascending (the same on every peer); empty:
  // those present now. One gone by the start plays the zero record (SessionConfig::SlotActors).
  std::vector<int32_t> SlotActors;
  const Replay* Playback = nullptr;     // replay mode; not owned
  bool RecordReplay = false;
  uint64_t ContentHash = 0;
  int32_t LastTick = 0;
};

class Runner {
 public:
  using GameStartedFn = std::function<void(Runner&)>;
  using PollFn = std::function<void(InputPoll&)>;
  using CallbackId = int64_t;

  // Builds and starts the match (the systems' start-up and the game-started callbacks run before it
  // returns) and adds the runner to the list. Errors: bad set-up bytes, parameters that disagree
  // with the room's slot table, a missing transport or replay.
  static Result<Runner*> StartGame(RunnerStartParameters parameters, MatchFactory& factory);
  // The first runner still in the list, or null.
  static Runner* Default();
  static const std::vector<std::unique_ptr<Runner>>& All();
  // Shuts every runner down and empties the list. A transport is not disconnected here: whoever
  // leaves the match disconnects it first.
  static void ShutdownAll();

  static CallbackId AddGameStartedCallback(GameStartedFn callback);
  static bool RemoveGameStartedCallback(CallbackId id);

  const std::optional<std::string>& Id() const { return parameters_.RunnerId; }
  const std::string& ClientId() const { return parameters_.ClientId; }
  std::span<const uint8_t> ConfigBytes() const { return parameters_.ConfigBytes; }
  Session& Game() { return *session_; }
  EventDispatcher& Events() { return session_->Events(); }
  InputTransport* NetworkClient() const { return parameters_.Transport; }

  // The input poll: every subscriber is asked, in subscription order, for each local slot once
  // per tick. Each writes a record of its own; the last one's stands, with its repeatable flag
  // (a test's or a script's subscriber overrides the client's controls).
  CallbackId SubscribePollInput(PollFn callback);
  bool UnsubscribePollInput(CallbackId id);

  // Advances the match by whole ticks of 1/60 s; nothing once stopped.
  void Update(double seconds);
  bool SendPlayerData(PlayerRef player, std::vector<uint8_t> bytes) { return session_->SendPlayerData(player, std::move(bytes)); }
  Frame& VerifiedFrame() { return session_->VerifiedFrame(); }
  Frame& PredictedFrame() { return session_->PredictedFrame(); }
  const std::vector<int32_t>& LocalSlots() const { return session_->LocalSlots(); }
  bool IsLocalSlot(int32_t slot) const { return session_->IsLocalSlot(slot); }
  int32_t ActorOfSlot(int32_t slot) const { return session_->ActorOfSlot(slot); }
  void SetPredictionArea(FPVector2 center, FP radius) { session_->SetPredictionArea(center, radius); }
  void ClearPredictionArea() { session_->ClearPredictionArea(); }

  bool Stopped() const { return !stopReason_.empty() || session_->Stopped(); }
  const std::string& StopReason() const { return stopReason_; }

 private:
  Runner() = default;

  RunnerStartParameters parameters_;
  MatchFactory::Match match_;
  std::unique_ptr<Session> session_;
  std::vector<std::pair<CallbackId, PollFn>> polls_;
  CallbackId nextPoll_ = 1;
  std::string stopReason_;
};

// The views the client binds to entities. The kit's view updater (platform/views, on the engine
// layer) creates one per entity that carries a View component (View.h), binds it to the verified
// or the predicted frame and tells it when it is instantiated (also when a pooled view is reused)
// and destroyed.

class EntityViewBinding {
 public:
  virtual ~EntityViewBinding() = default;
  virtual void OnEntityInstantiated(EntityRef entity, ViewBindMode mode) = 0;
  virtual void OnEntityDestroyed(EntityRef entity) = 0;
};

class EntityViewUpdater {
 public:
  virtual ~EntityViewUpdater() = default;
  // Once per client frame, after the runner's Update.
  virtual void Refresh(Frame& verified, Frame& predicted) = 0;
};

}  // namespace simkit
