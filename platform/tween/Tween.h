#pragma once
// Value tweens: a value moves from where it is to an end value over a duration, along an ease, on
// the App's frames. The tween manager of an App (TweenManager::Of) advances every tween once per
// frame, right after the per-frame phase (engine AppSystem), by the frame's scaled time, or its
// unscaled time for a tween SetUnscaled(true) (those go on at time scale 0).
//
//   tween::To<float>(app, [=] { return group->Alpha; }, [=](float a) { group->Alpha = a; }, 1.0f, 0.2)
//       .SetTarget(group).SetEase(tween::Ease::OutBack).SetDelay(3).OnComplete([] { ... });
//
// Timing: a tween counts time from the frame after the one it was made in (made between frames:
// from the next frame). It waits its delay, then reads its start value from the getter and from
// then on writes, each frame, start + (end - start) x ease(share of its duration passed). With
// yoyo loops it runs the given number of times (SetYoyoLoops(-1): endlessly), each run the
// previous one backwards; the last frame of the last run writes exactly the value that run ends
// on, and then OnComplete is called once. A tween of duration 0 ends on its first frame.
//
// Kill(false) stops a tween where it is, with no call; Kill(true) jumps to the value its last run
// ends on (the end value for an endless tween) and calls OnComplete. A tween whose target is an
// engine object dies, silently, once that object has gone: give a tween the object it writes to
// as its target and it never writes to a destroyed one. Killing by target reaches every tween
// with that target. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "Ease.h"
#include "platform/engine/App.h"
#include "platform/engine/AppSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace tween {

namespace detail {

struct TweenState {
  double Duration = 0;
  double DelayLeft = 0;
  double Position = 0;  // seconds into the runs, after the delay
  Ease Curve = DefaultEase;
  int32_t Loops = 1;  // -1: endless
  bool Unscaled = false;
  bool Started = false;
  bool Finished = false;  // completed or killed
  int64_t MadeInFrame = 0;
  const void* Target = nullptr;
  bool WatchesTarget = false;
  engine::Ref<engine::Object> TargetLife;
  std::function<void()> Capture;        // reads the start value
  std::function<void(float)> Apply;     // writes the value at a share of the way
  std::function<void()> Completed;
};

}  // namespace detail

// A handle to one tween; copies reach the same tween. An empty handle ignores every call.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(double seconds);
  // Runs `count` times, each the previous one backwards; -1 runs endlessly; 0 and 1 run once.
  Tween& SetYoyoLoops(int32_t count);
  Tween& SetUnscaled(bool unscaled);
  Tween& OnComplete(std::function<void()> call);
  // Tweens are found by target (TweenManager::Kill); an engine object also ends its tweens when
  // it goes.
  Tween& SetTarget(const void* target);
  Tween& SetTarget(const engine::Object* target);

  void Kill(bool complete = false);
  // Made and neither completed nor killed.
  bool IsActive() const { return state_ && !state_->Finished; }
  // Seconds run after the delay, over all runs.
  double Elapsed() const { return state_ ? state_->Position : 0; }

 private:
  friend class TweenManager;
  explicit Tween(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TweenState> state_;
};

class TweenManager final : public engine::AppSystem {
 public:
  explicit TweenManager(engine::App& app) : app_(app) {}
  static TweenManager& Of(engine::App& app) { return app.System<TweenManager>(); }

  // A tween from the getter's value (read when it starts) to `end` over `duration` seconds.
  template <class T>
  Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, double duration);

  // Kills every active tween with this target; the number killed.
  int32_t Kill(const void* target, bool complete = false);
  int32_t Kill(const engine::Object* target, bool complete = false) {
    return Kill(static_cast<const void*>(target), complete);
  }
  // Active tweens with this target.
  int32_t Count(const void* target) const;
  int32_t Count(const engine::Object* target) const { return Count(static_cast<const void*>(target)); }
  // Active tweens.
  int32_t Count() const;

  void AfterUpdate() override;

 private:
  friend class Tween;
  Tween add(std::function<void()> capture, std::function<void(float)> apply, double duration);
  void advance(detail::TweenState& s, double dt);
  static void finish(detail::TweenState& s);

  engine::App& app_;
  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

// The way between two values at share `k` (which may lie outside [0, 1] for the back and elastic
// eases): numbers, vectors with X and Y (and Z), colours with R, G, B and A.
template <class T>
  requires std::is_arithmetic_v<T>
T Lerp(T a, T b, float k) {
  return static_cast<T>(a + (b - a) * k);
}
template <class T>
  requires requires(T v) { v.R; v.G; v.B; v.A; }
T Lerp(T a, T b, float k) {
  T out = a;
  out.R = a.R + (b.R - a.R) * k;
  out.G = a.G + (b.G - a.G) * k;
  out.B = a.B + (b.B - a.B) * k;
  out.A = a.A + (b.A - a.A) * k;
  return out;
}
template <class T>
  requires requires(T v) { v.X; v.Y; }
T Lerp(T a, T b, float k) {
  T out = a;
  out.X = a.X + (b.X - a.X) * k;
  out.Y = a.Y + (b.Y - a.Y) * k;
  if constexpr (requires { a.Z; }) out.Z = a.Z + (b.Z - a.Z) * k;
  return out;
}

template <class T>
Tween TweenManager::To(std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
  auto start = std::make_shared<T>(end);
  return add([start, getter] { *start = getter(); },
             [start, setter, end](float k) { setter(Lerp(*start, end, k)); }, duration);
}

template <class T>
Tween To(engine::App& app, std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
  return TweenManager::Of(app).To<T>(std::move(getter), std::move(setter), end, duration);
}

inline int32_t Kill(engine::App& app, const void* target, bool complete = false) {
  return TweenManager::Of(app).Kill(target, complete);
}
inline int32_t Kill(engine::App& app, const engine::Object* target, bool complete = false) {
  return TweenManager::Of(app).Kill(target, complete);
}

// Tweens of an object's placement, with the object as their target.
Tween LocalMove(engine::GameObject& object, engine::Vector3 end, double duration);
Tween Move(engine::GameObject& object, engine::Vector3 end, double duration);
Tween Scale(engine::GameObject& object, engine::Vector3 end, double duration);

}  // namespace tween
