#pragma once
// The simulation-event subscriptions of a match-scene behaviour, kept across runners: made on the
// default runner when started and again on every runner that starts later (a new runner has a
// dispatcher of its own), and dropped when stopped. A runner that was shut down took its
// dispatcher, and the subscriptions with it.
#include <functional>
#include <optional>
#include <vector>

#include "platform/simkit/EventDispatcher.h"
#include "platform/simkit/Runner.h"

namespace Krothals {

class MatchEventSubscriptions {
 public:
  // Makes the subscriptions on a runner's dispatcher and returns their ids.
  using SubscribeFn = std::function<std::vector<simkit::EventDispatcher::SubscriptionId>(simkit::EventDispatcher&)>;

  MatchEventSubscriptions() = default;
  MatchEventSubscriptions(const MatchEventSubscriptions&) = delete;
  MatchEventSubscriptions& operator=(const MatchEventSubscriptions&) = delete;
  ~MatchEventSubscriptions() { Stop(); }

  void Start(SubscribeFn subscribe);
  void Stop();

  simkit::Runner* Runner() const { return runner; }

 private:
  // `started`: `to` has just started (the game-started callback).
  void subscribeTo(simkit::Runner& to, bool started);
  void unsubscribe();

  SubscribeFn subscribeFn;
  simkit::Runner* runner = nullptr;
  std::vector<simkit::EventDispatcher::SubscriptionId> ids;
  std::optional<simkit::Runner::CallbackId> gameStarted;
};

}  // namespace Krothals
