#include "Runner.h"

#include <algorithm>
#include <optional>

#include "SimulationError.h"

namespace simkit {

namespace {

std::vector<std::unique_ptr<Runner>>& Runners() {
  static std::vector<std::unique_ptr<Runner>> runners;
  return runners;
}

struct StartedCallbacks {
  std::vector<std::pair<Runner::CallbackId, Runner::GameStartedFn>> List;
  Runner::CallbackId Next = 1;
};
StartedCallbacks& Callbacks() {
  static StartedCallbacks callbacks;
  return callbacks;
}

}  // namespace

Result<Runner*> Runner::StartGame(RunnerStartParameters parameters, MatchFactory& factory) {
  using R = Result<Runner*>;
  auto match = factory.Create(parameters.ConfigBytes);
  if (!match) return R::Fail("runner: " + match.Error());
  std::unique_ptr<Runner> runner(new Runner());
  runner->match_ = std::move(match).Value();
  runner->match_.Context->GameConfigBytes = parameters.ConfigBytes;

  SessionConfig config;
  config.Mode = parameters.Mode;
  config.PlayerCount = parameters.PlayerCount;
  config.Transport = parameters.Transport;
  config.Playback = parameters.Playback;
  config.RecordReplay = parameters.RecordReplay;
  config.ConfigBytes = parameters.ConfigBytes;
  config.ContentHash = parameters.ContentHash;
  config.LastTick = parameters.LastTick;
  config.LocalSlots = parameters.LocalSlots;
  if (parameters.Mode == SessionMode::Multiplayer) {
    if (parameters.LocalPlayerCount != 1) return R::Fail("runner: a multiplayer peer has exactly one local player");
    if (!parameters.Transport) return R::Fail("runner: multiplayer needs a network client");
    config.SlotActors = parameters.SlotActors;
    if (config.LocalSlots.empty()) {
      // The local actor's place in the slot table, or among the actors present.
      std::vector<int32_t> actors = parameters.SlotActors.empty() ? parameters.Transport->Peers() : parameters.SlotActors;
      const int32_t own = parameters.Transport->LocalActor();
      config.LocalSlots = {static_cast<int32_t>(std::count_if(actors.begin(), actors.end(), [own](int32_t a) { return a < own; }))};
    }
  } else if (config.LocalSlots.empty() && parameters.Mode != SessionMode::Replay) {
    if (parameters.LocalPlayerCount < 0 || parameters.LocalPlayerCount > parameters.PlayerCount)
      return R::Fail("runner: local player count beyond the player count");
    for (int32_t s = 0; s < parameters.LocalPlayerCount; ++s) config.LocalSlots.push_back(s);
  }
  auto session = Session::Create(*runner->match_.Context, runner->match_.MakeFrame, *runner->match_.Game,
                                 runner->match_.Start, std::move(config));
  if (!session) return R::Fail("runner: " + session.Error());
  runner->session_ = std::move(session).Value();
  runner->parameters_ = std::move(parameters);
  Runner* self = runner.get();
  self->session_->OnPollInput = [self](InputPoll& poll) {
    if (self->polls_.size() <= 1 || !poll.Out) {
      for (size_t i = 0; i < self->polls_.size(); ++i) {
        if (self->polls_[i].second) self->polls_[i].second(poll);
      }
      return;
    }
    // Each subscriber into a stream of its own, so that records never run into each other; the
    // last one is copied out.
    BitStream* out = poll.Out;
    std::optional<BitStream> last;
    for (size_t i = 0; i < self->polls_.size(); ++i) {
      if (!self->polls_[i].second) continue;
      BitStream own = BitStream::ForWriting(out->BitCapacity() / 8);
      poll.Out = &own;
      poll.Repeatable = false;
      self->polls_[i].second(poll);
      last = std::move(own);
    }
    poll.Out = out;
    if (!last) return;
    if (last->Failed()) {
      out->Fail(last->Error());
      return;
    }
    for (uint8_t byte : last->UsedBytes()) {
      uint32_t value = byte;
      out->SerializeBits(value, 8);
    }
  };
  self->session_->OnGameStarted = [self](Session&) {
    // A copy: a callback may register or remove callbacks.
    const auto callbacks = Callbacks().List;
    for (const auto& [id, callback] : callbacks) callback(*self);
  };
  Runners().push_back(std::move(runner));
  try {
    self->session_->Start();
  } catch (const SimulationError& e) {
    self->stopReason_ = e.what();
  }
  return self;
}

Runner* Runner::Default() { return Runners().empty() ? nullptr : Runners().front().get(); }

const std::vector<std::unique_ptr<Runner>>& Runner::All() { return Runners(); }

void Runner::ShutdownAll() {
  // Moved out first: a runner's destruction must not see itself still listed.
  std::vector<std::unique_ptr<Runner>> runners = std::move(Runners());
  Runners().clear();
  runners.clear();
}

Runner::CallbackId Runner::AddGameStartedCallback(GameStartedFn callback) {
  const CallbackId id = Callbacks().Next++;
  Callbacks().List.emplace_back(id, std::move(callback));
  return id;
}

bool Runner::RemoveGameStartedCallback(CallbackId id) {
  auto& list = Callbacks().List;
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

Runner::CallbackId Runner::SubscribePollInput(PollFn callback) {
  const CallbackId id = nextPoll_++;
  polls_.emplace_back(id, std::move(callback));
  return id;
}

bool Runner::UnsubscribePollInput(CallbackId id) {
  auto it = std::find_if(polls_.begin(), polls_.end(), [id](const auto& entry) { return entry.first == id; });
  if (it == polls_.end()) return false;
  polls_.erase(it);
  return true;
}

void Runner::Update(double seconds) {
  if (Stopped()) return;
  try {
    session_->Update(seconds);
  } catch (const SimulationError& e) {
    stopReason_ = e.what();
  }
}

}  // namespace simkit
