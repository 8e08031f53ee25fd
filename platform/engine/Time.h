#pragma once
// Frame time of an App. Times are in seconds (double). The scaled clock (DeltaTime, TimeSinceStart)
// runs at TimeScale and stands still at 0; the unscaled one (UnscaledDeltaTime, UnscaledTime)
// follows the frames' own lengths whatever the scale. Both are sums of the frame lengths passed to
// App::Step, so a test that steps frames of 0.25 s sees exactly 0.25, 0.5, ...
#include <chrono>
#include <cstdint>
#include <memory>

#include "Clock.h"

namespace engine {

class Time {
 public:
  explicit Time(std::shared_ptr<engine::Clock> clock);

  double DeltaTime() const { return deltaTime_; }
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double TimeScale() const { return timeScale_; }
  // A negative scale is taken as 0.
  void SetTimeScale(double scale) { timeScale_ = scale > 0 ? scale : 0; }
  // Scaled seconds since the App started, as of the current frame.
  double TimeSinceStart() const { return time_; }
  // Unscaled seconds since the App started, as of the current frame.
  double UnscaledTime() const { return unscaledTime_; }
  // Seconds on the monotonic clock since the App started, read now (not per frame).
  double RealtimeSinceStartup() const;
  // Frames begun so far: 1 during the first App::Step.
  int64_t FrameCount() const { return frameCount_; }

  std::chrono::system_clock::time_point UtcNow() const { return clock_->UtcNow(); }
  std::chrono::nanoseconds Monotonic() const { return clock_->Monotonic(); }
  engine::Clock& Clock() const { return *clock_; }

 private:
  friend class App;
  void beginFrame(double unscaledDelta);

  std::shared_ptr<engine::Clock> clock_;
  std::chrono::nanoseconds startMonotonic_;
  double deltaTime_ = 0;
  double unscaledDeltaTime_ = 0;
  double timeScale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  int64_t frameCount_ = 0;
};

}  // namespace engine
