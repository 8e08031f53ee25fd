#include "MatchEventSubscriptions.h"

#include <algorithm>

namespace Krothals {

void MatchEventSubscriptions::Start(SubscribeFn subscribe) {
  Stop();
  subscribeFn = std::move(subscribe);
  if (simkit::Runner* r = simkit::Runner::Default()) subscribeTo(*r, false);
  // Removed again in Stop, which the destructor calls.
  gameStarted = simkit::Runner::AddGameStartedCallback([this](simkit::Runner& r) { subscribeTo(r, true); });
}

void MatchEventSubscriptions::Stop() {
  unsubscribe();
  if (gameStarted) simkit::Runner::RemoveGameStartedCallback(*gameStarted);
  gameStarted.reset();
  subscribeFn = nullptr;
}

void MatchEventSubscriptions::subscribeTo(simkit::Runner& to, bool started) {
  if (started && runner == &to) {
    // A runner just started where an old one lay: the old one, and its subscriptions, are gone.
    ids.clear();
  } else {
    unsubscribe();
  }
  runner = &to;
  if (subscribeFn) ids = subscribeFn(to.Events());
}

void MatchEventSubscriptions::unsubscribe() {
  const auto& all = simkit::Runner::All();
  const bool live = std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.get() == runner; });
  if (live) {
    for (auto id : ids) runner->Events().Unsubscribe(id);
  }
  ids.clear();
  runner = nullptr;
}

}  // namespace Krothals
