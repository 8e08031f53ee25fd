#pragma once
// A match run on one machine with every player's input local: the session form that offline
// matches and the tests drive. Each tick, in this order:
//   1. the frame number goes up (the previous tick's events are given back to the pool);
//   2. the input of each local player is polled (OnPollInput, in the order the players were
//      given), encoded in the game's network form and stored into the frame by the game;
//   3. players' set-up records sent since the previous tick are stored into the frame and the
//      player-data-set signal is raised for each, in ascending slot order;
//   4. the enabled systems update;
//   5. the tick's events are delivered (every tick of a local session is verified).
// A record sent at any moment therefore takes effect on the next tick.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "BitStream.h"
#include "EntityRef.h"
#include "EventDispatcher.h"
#include "Frame.h"
#include "FrameContext.h"
#include "Simulation.h"

namespace simkit {

// What a session needs from the game: how its input record reaches a frame.
class SessionGame {
 public:
  virtual ~SessionGame() = default;
  // Upper bound of one input record's network form, in bytes.
  virtual size_t MaxInputBytes() const = 0;
  // Decodes one player's input from its network form and stores it into the frame. The sessions
  // drop trailing zero bytes of a form before sending it, and an empty form is the zero record
  // (every button up): bits missing at the end must read as zeros, as BitStream reads them.
  virtual void ApplyInput(Frame& frame, PlayerRef player, BitStream& input) = 0;
  // The most player slots a session of this match may have (its frames are sized for them).
  virtual int32_t MaxPlayerCount() const { return Frame::kMaxPlayerSlots; }
};

struct SessionSettings {
  StartParameters Start;
  std::vector<PlayerRef> LocalPlayers;
};

class LocalSession {
 public:
  // Writes `player`'s input for the coming tick in the game's network form.
  using PollInput = std::function<void(PlayerRef player, BitStream& out)>;

  LocalSession(FrameContext& context, std::unique_ptr<Frame> frame, SessionGame& game, SessionSettings settings);

  PollInput OnPollInput;
  // Called once, when Start has run the systems' start-up.
  std::function<void(LocalSession&)> OnGameStarted;
  EventDispatcher& Events() { return events_; }

  void Start();
  // One tick; the session must have started.
  void Step();
  // `player`'s set-up record, as bytes; it takes effect on the next tick. A second record for the
  // same player before that tick replaces the first.
  void SendPlayerData(PlayerRef player, std::vector<uint8_t> bytes);

  bool Started() const { return started_; }
  // In a local session the verified and the predicted frame are the same frame.
  Frame& VerifiedFrame() { return *frame_; }
  Frame& PredictedFrame() { return *frame_; }
  const SessionSettings& Settings() const { return settings_; }

 private:
  void beforeSystems(Frame& frame);

  std::unique_ptr<Frame> frame_;
  SessionGame& game_;
  SessionSettings settings_;
  Simulation simulation_;
  EventDispatcher events_;
  std::map<int32_t, std::vector<uint8_t>> pendingPlayerData_;  // by slot, ascending
  BitStream pollOut_ = BitStream::ForWriting(0);  // each local player's input, written afresh each tick
  bool started_ = false;
};

}  // namespace simkit
