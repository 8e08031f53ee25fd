#include "LocalSession.h"

#include "Signal.h"
#include "SimulationError.h"

namespace simkit {

LocalSession::LocalSession(FrameContext& context, std::unique_ptr<Frame> frame, SessionGame& game, SessionSettings settings)
    : frame_(std::move(frame)), game_(game), settings_(std::move(settings)), simulation_(context) {
  if (!frame_) throw SimulationError("a session needs a frame");
}

void LocalSession::Start() {
  if (started_) throw SimulationError("the session has already started");
  simulation_.Start(*frame_, settings_.Start);
  started_ = true;
  if (OnGameStarted) OnGameStarted(*this);
}

void LocalSession::Step() {
  if (!started_) throw SimulationError("the session has not started");
  simulation_.Step(*frame_, [this](Frame& f) { beforeSystems(f); });
  events_.DeliverTick(frame_->RaisedEvents(), /*predicted=*/false);
}

void LocalSession::SendPlayerData(PlayerRef player, std::vector<uint8_t> bytes) {
  if (player.Slot() < 0 || player.Slot() >= Frame::kMaxPlayerSlots) throw SimulationError("player data for no player slot");
  pendingPlayerData_[player.Slot()] = std::move(bytes);
}

void LocalSession::beforeSystems(Frame& frame) {
  for (PlayerRef player : settings_.LocalPlayers) {
    pollOut_.RestartWriting(game_.MaxInputBytes());
    if (OnPollInput) OnPollInput(player, pollOut_);
    BitStream in = BitStream::ForReading(pollOut_.Failed() ? std::span<const uint8_t>() : pollOut_.UsedSpan());
    game_.ApplyInput(frame, player, in);
  }
  if (pendingPlayerData_.empty()) return;
  std::map<int32_t, std::vector<uint8_t>> arrived;
  arrived.swap(pendingPlayerData_);
  for (auto& [slot, bytes] : arrived) {
    const PlayerRef player = PlayerRef::FromSlot(slot);
    frame.SetPlayerData(player, {frame.Number(), std::make_shared<const std::vector<uint8_t>>(std::move(bytes))});
    RaiseSignal(frame, &ISignalOnPlayerDataSet::OnPlayerDataSet, frame, player);
  }
}

}  // namespace simkit
