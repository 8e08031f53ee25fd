#include "TimedCalls.h"

#include <algorithm>

namespace engine {

TimedCalls::Id TimedCalls::Add(Behaviour& owner, double dueTime, std::function<void()> call) {
  const Id id = next_++;
  calls_.push_back(std::make_unique<Call>(Call{id, dueTime, &owner, std::move(call), false}));
  return id;
}

void TimedCalls::Cancel(const Behaviour& owner, Id id) {
  for (auto& c : calls_) {
    if (c->Key == id && c->Owner == &owner) c->Done = true;
  }
}

void TimedCalls::CancelAll(const Behaviour& owner) {
  for (auto& c : calls_) {
    if (c->Owner == &owner) c->Done = true;
  }
}

bool TimedCalls::HasAny(const Behaviour& owner) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const auto& c) { return c->Owner == &owner && !c->Done; });
}

void TimedCalls::Fire(double now, const std::function<void(Behaviour&, const std::function<void()>&)>& run) {
  if (calls_.empty()) return;
  due_.clear();
  for (auto& c : calls_) {
    if (!c->Done && c->DueTime <= now) due_.push_back(c.get());
  }
  std::sort(due_.begin(), due_.end(), [](const Call* a, const Call* b) {
    return a->DueTime != b->DueTime ? a->DueTime < b->DueTime : a->Key < b->Key;
  });
  // Calls stay in calls_ (stable addresses) while they run; one may cancel another that is due.
  for (Call* c : due_) {
    if (c->Done) continue;
    c->Done = true;
    run(*c->Owner, c->Fn);
  }
  due_.clear();
  std::erase_if(calls_, [](const auto& c) { return c->Done; });
}

}  // namespace engine
