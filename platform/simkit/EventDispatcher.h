#pragma once
// Delivers a match's events to the client's listeners, by event class. Listeners may subscribe
// and unsubscribe while an event is being delivered: a listener added during a delivery first
// hears the next event, one removed during it hears nothing more.
//
// A subscription may carry a delivery condition ("only while the listening object is active and
// enabled"), tested at each delivery: an event that finds it false is dropped for that listener,
// never queued. Cancellations (a predicted event that the verified tick did not raise again) go to
// the cancel listeners of the event's class, under the same rules.
#include <cstdint>
#include <functional>
#include <vector>

#include "Event.h"

namespace simkit {

class EventDispatcher {
 public:
  using SubscriptionId = int64_t;

  using Condition = std::function<bool()>;

  template <class E>
  SubscriptionId Subscribe(std::function<void(const E&)> listener, Condition condition = {}) {
    static_assert(std::is_base_of_v<EventBase, E>);
    return add(E::ID, false, [fn = std::move(listener)](const EventBase& e) { fn(static_cast<const E&>(e)); },
               std::move(condition));
  }
  // Told when an event of class E that was delivered from a predicted tick is cancelled.
  template <class E>
  SubscriptionId SubscribeCancelled(std::function<void(const E&)> listener, Condition condition = {}) {
    static_assert(std::is_base_of_v<EventBase, E>);
    return add(E::ID, true, [fn = std::move(listener)](const EventBase& e) { fn(static_cast<const E&>(e)); },
               std::move(condition));
  }
  // Returns whether the subscription was live.
  bool Unsubscribe(SubscriptionId id);
  int32_t ListenerCount(int32_t eventId) const;

  // Calls every listener of the event's class whose condition holds, in subscription order.
  void Deliver(const EventBase& e);
  // Calls every cancel listener of the event's class whose condition holds.
  void DeliverCancelled(const EventBase& e);
  // Delivers a tick's events in raising order. From a predicted tick only unsynced events go
  // out: synced ones wait for the verified run of the tick.
  void DeliverTick(const EventList& events, bool predicted);

 private:
  struct Listener {
    SubscriptionId Id;
    int32_t EventId;
    bool Cancelled;  // a cancel listener
    bool Removed;
    std::function<void(const EventBase&)> Fn;
    Condition When;
  };
  SubscriptionId add(int32_t eventId, bool cancelled, std::function<void(const EventBase&)> fn, Condition when);
  void deliver(const EventBase& e, bool cancelled);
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
