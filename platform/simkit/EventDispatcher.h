#pragma once
// Delivers a match's events to the client's listeners, by event class. Listeners may subscribe
// and unsubscribe while an event is being delivered: a listener added during a delivery first
// hears the next event, one removed during it hears nothing more.
#include <cstdint>
#include <functional>
#include <vector>

#include "Event.h"

namespace simkit {

class EventDispatcher {
 public:
  using SubscriptionId = int64_t;

  template <class E>
  SubscriptionId Subscribe(std::function<void(const E&)> listener) {
    static_assert(std::is_base_of_v<EventBase, E>);
    return add(E::ID, [fn = std::move(listener)](const EventBase& e) { fn(static_cast<const E&>(e)); });
  }
  // Returns whether the subscription was live.
  bool Unsubscribe(SubscriptionId id);
  int32_t ListenerCount(int32_t eventId) const;

  // Calls every listener of the event's class, in subscription order.
  void Deliver(const EventBase& e);
  // Delivers a tick's events in raising order. From a predicted tick only unsynced events go
  // out: synced ones wait for the verified run of the tick.
  void DeliverTick(const EventList& events, bool predicted);

 private:
  struct Listener {
    SubscriptionId Id;
    int32_t EventId;
    bool Removed;
    std::function<void(const EventBase&)> Fn;
  };
  SubscriptionId add(int32_t eventId, std::function<void(const EventBase&)> fn);
  void file(Listener&& listener);
  // After the outermost delivery: drops removed listeners and files those added meanwhile.
  void settle();

  // Index: event id. While a delivery runs these vectors never change shape (a listener that is
  // running must not move): additions wait in pending_, removals only set Removed.
  std::vector<std::vector<Listener>> byId_;
  std::vector<Listener> pending_;
  SubscriptionId next_ = 1;
  int32_t delivering_ = 0;
  bool changedWhileDelivering_ = false;
};

}  // namespace simkit
