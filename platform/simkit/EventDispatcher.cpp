#include "EventDispatcher.h"

#include <algorithm>

namespace simkit {

EventDispatcher::SubscriptionId EventDispatcher::add(int32_t eventId, bool cancelled,
                                                    std::function<void(const EventBase&)> fn, Condition when) {
  if (eventId < 0 || !fn) return 0;
  const SubscriptionId id = next_++;
  Listener listener{id, eventId, cancelled, false, std::move(fn), std::move(when)};
  if (delivering_ > 0) {
    pending_.push_back(std::move(listener));
    changedWhileDelivering_ = true;
    return id;
  }
  file(std::move(listener));
  return id;
}

void EventDispatcher::file(Listener&& listener) {
  const auto eventId = static_cast<size_t>(listener.EventId);
  if (eventId >= byId_.size()) byId_.resize(eventId + 1);
  byId_[eventId].push_back(std::move(listener));
}

bool EventDispatcher::Unsubscribe(SubscriptionId id) {
  auto remove = [&](std::vector<Listener>& listeners) {
    auto it = std::find_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.Id == id && !l.Removed; });
    if (it == listeners.end()) return false;
    if (delivering_ > 0) {
      it->Removed = true;
      changedWhileDelivering_ = true;
    } else {
      listeners.erase(it);
    }
    return true;
  };
  for (auto& listeners : byId_)
    if (remove(listeners)) return true;
  return remove(pending_);
}

int32_t EventDispatcher::ListenerCount(int32_t eventId) const {
  auto live = [eventId](const Listener& l) { return l.EventId == eventId && !l.Removed && !l.Cancelled; };
  int32_t n = static_cast<int32_t>(std::count_if(pending_.begin(), pending_.end(), live));
  if (eventId >= 0 && static_cast<size_t>(eventId) < byId_.size()) {
    const auto& listeners = byId_[static_cast<size_t>(eventId)];
    n += static_cast<int32_t>(std::count_if(listeners.begin(), listeners.end(), live));
  }
  return n;
}

void EventDispatcher::Deliver(const EventBase& e) { deliver(e, false); }

void EventDispatcher::DeliverCancelled(const EventBase& e) { deliver(e, true); }

void EventDispatcher::deliver(const EventBase& e, bool cancelled) {
  const auto eventId = static_cast<size_t>(e.Id());
  if (eventId >= byId_.size()) return;
  ++delivering_;
  struct Leave {
    EventDispatcher& d;
    ~Leave() {
      if (--d.delivering_ == 0 && d.changedWhileDelivering_) d.settle();
    }
  } leave{*this};
  // By index: a listener added meanwhile waits in pending_, so the vector keeps its shape.
  const std::vector<Listener>& listeners = byId_[eventId];
  for (size_t i = 0; i < listeners.size(); ++i) {
    const Listener& l = listeners[i];
    if (l.Removed || l.Cancelled != cancelled) continue;
    if (l.When && !l.When()) continue;
    l.Fn(e);
  }
}

void EventDispatcher::DeliverTick(const EventList& events, bool predicted) {
  for (const auto& e : events) {
    if (predicted && e->Synced()) continue;
    Deliver(*e);
  }
}

void EventDispatcher::settle() {
  changedWhileDelivering_ = false;
  for (auto& listeners : byId_) std::erase_if(listeners, [](const Listener& l) { return l.Removed; });
  std::vector<Listener> pending = std::move(pending_);
  pending_.clear();
  for (Listener& l : pending)
    if (!l.Removed) file(std::move(l));
}

}  // namespace simkit
