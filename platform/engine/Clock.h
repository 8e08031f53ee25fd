#pragma once
// Where the engine reads the wall clock and the monotonic clock. The App holds one; tests give it
// a ManualClock so that every time the engine sees is exact.
#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current time in UTC.
  virtual std::chrono::system_clock::time_point UtcNow() const = 0;
  // Time on a clock that never goes back, from an arbitrary origin.
  virtual std::chrono::nanoseconds Monotonic() const = 0;
  // Told by App::Step of each frame's unscaled length. The system clock ignores it.
  virtual void FrameStepped(std::chrono::nanoseconds) {}
};

// The machine's clocks.
class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point UtcNow() const override { return std::chrono::system_clock::now(); }
  std::chrono::nanoseconds Monotonic() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
};

// A clock that moves only when told: by Advance, and by the length of every frame the App steps,
// so frame time, the wall clock and the monotonic clock stay in step in a test.
class ManualClock final : public Clock {
 public:
  // Starts at 2025-01-01 00:00:00 UTC unless told otherwise.
  ManualClock() : utc_(std::chrono::sys_days{std::chrono::year{2025} / 1 / 1}) {}
  explicit ManualClock(std::chrono::system_clock::time_point utc) : utc_(utc) {}

  std::chrono::system_clock::time_point UtcNow() const override { return utc_; }
  std::chrono::nanoseconds Monotonic() const override { return monotonic_; }
  void FrameStepped(std::chrono::nanoseconds dt) override { Advance(dt); }

  void Advance(std::chrono::nanoseconds dt) {
    utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(dt);
    monotonic_ += dt;
  }
  // Moves the wall clock alone (a device whose clock is changed); the monotonic clock stays.
  void SetUtcNow(std::chrono::system_clock::time_point utc) { utc_ = utc; }

 private:
  std::chrono::system_clock::time_point utc_;
  std::chrono::nanoseconds monotonic_{0};
};

}  // namespace engine
