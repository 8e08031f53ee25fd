#pragma once
// Events: what a tick tells the views. The rules raise them into the frame's list while the tick
// runs; the session hands them to an EventDispatcher once the tick is done.
//
// Every event class derives from EventBase and declares
//   static constexpr int32_t ID;      its number in the game's event table
//   static constexpr bool SYNCED;     delivered from verified ticks only
// Synced events are raised alike on every peer and reach subscribers once, from the verified
// tick. Unsynced events reach them from predicted ticks too, as soon as they happen; the session
// recognises one raised again for the same tick by (tick, id, hash).
//
// Event objects are pooled per id in the match's EventPool: raising takes one from the pool, and
// the frame gives its list back once the events are delivered or discarded.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace simkit {

class EventBase {
 public:
  EventBase(int32_t id, bool synced) : id_(id), synced_(synced) {}
  virtual ~EventBase() = default;
  EventBase(const EventBase&) = delete;
  EventBase& operator=(const EventBase&) = delete;

  int32_t Id() const { return id_; }
  bool Synced() const { return synced_; }
  // The number of the frame whose tick raised the event.
  int32_t Tick = 0;

  // The payload's hash, by which re-simulations of a tick recognise the same event.
  virtual int32_t GetHashCode() const = 0;

 private:
  int32_t id_;
  bool synced_;
};

// Free event objects of one match, a list per event id. Single-threaded, like the rules that raise.
class EventPool {
 public:
  template <class E>
  std::unique_ptr<E> Acquire() {
    static_assert(std::is_base_of_v<EventBase, E>);
    auto& free = freeList(E::ID);
    if (!free.empty()) {
      std::unique_ptr<EventBase> e = std::move(free.back());
      free.pop_back();
      return std::unique_ptr<E>(static_cast<E*>(e.release()));
    }
    return std::make_unique<E>();
  }
  void Release(std::unique_ptr<EventBase> e) {
    if (e) freeList(e->Id()).push_back(std::move(e));
  }

 private:
  std::vector<std::unique_ptr<EventBase>>& freeList(int32_t id) {
    if (static_cast<size_t>(id) >= free_.size()) free_.resize(static_cast<size_t>(id) + 1);
    return free_[static_cast<size_t>(id)];
  }
  std::vector<std::vector<std::unique_ptr<EventBase>>> free_;
};

// The events one frame's tick raised, in raising order.
using EventList = std::vector<std::unique_ptr<EventBase>>;

}  // namespace simkit
