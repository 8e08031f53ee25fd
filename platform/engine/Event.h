#pragma once
// A multicast event: handlers are called in the order they were added. A handler may add or
// remove handlers while the event is raised: one added then first hears the next raise, one
// removed then is not called any more.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Subscription = int64_t;

  Subscription Add(Handler handler) {
    const Subscription id = next_++;
    handlers_.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), false}));
    return id;
  }
  // Returns whether the subscription was live.
  bool Remove(Subscription id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if ((*it)->Id == id) {
        (*it)->Removed = true;
        handlers_.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() {
    for (auto& e : handlers_) e->Removed = true;
    handlers_.clear();
  }
  int32_t Count() const { return static_cast<int32_t>(handlers_.size()); }

  void Invoke(Args... args) const {
    // A copy of the list, so that handlers can change the event's own list meanwhile.
    const std::vector<std::shared_ptr<Entry>> current = handlers_;
    for (const auto& e : current) {
      if (!e->Removed) e->Fn(args...);
    }
  }

 private:
  struct Entry {
    Subscription Id;
    Handler Fn;
    bool Removed;
  };
  std::vector<std::shared_ptr<Entry>> handlers_;
  Subscription next_ = 1;
};

}  // namespace engine
