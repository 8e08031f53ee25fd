#pragma once
// The timed calls of one App (Behaviour::Invoke): due calls run in the order of their due time,
// then of their scheduling; a call scheduled while the phase runs waits for a later frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Behaviour;

class TimedCalls {
 public:
  using Id = int64_t;

  Id Add(Behaviour& owner, double dueTime, std::function<void()> call);
  void Cancel(const Behaviour& owner, Id id);
  void CancelAll(const Behaviour& owner);
  bool HasAny(const Behaviour& owner) const;
  // Runs the calls due at `now` (scaled seconds). `run` makes each call (the App logs throws).
  void Fire(double now, const std::function<void(Behaviour&, const std::function<void()>&)>& run);

 private:
  struct Call {
    TimedCalls::Id Key;
    double DueTime;
    Behaviour* Owner;
    std::function<void()> Fn;
    bool Done;
  };
  std::vector<std::unique_ptr<Call>> calls_;
  std::vector<Call*> due_;
  Id next_ = 1;
};

}  // namespace engine
