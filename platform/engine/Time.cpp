#include "Time.h"

namespace engine {

Time::Time(std::shared_ptr<engine::Clock> clock) : clock_(std::move(clock)), startMonotonic_(clock_->Monotonic()) {}

double Time::RealtimeSinceStartup() const {
  return std::chrono::duration<double>(clock_->Monotonic() - startMonotonic_).count();
}

void Time::beginFrame(double unscaledDelta) {
  if (!(unscaledDelta > 0)) unscaledDelta = 0;
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDelta;
  deltaTime_ = unscaledDelta * timeScale_;
  unscaledTime_ += unscaledDelta;
  time_ += deltaTime_;
  clock_->FrameStepped(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(unscaledDelta)));
}

}  // namespace engine
