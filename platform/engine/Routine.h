#pragma once
// Routines: work that spans frames, written as C++20 coroutines returning engine::Routine.
//
//   engine::Routine FadeOut(Panel* panel) {
//     co_yield "Closing...";                       // status text: shown for one frame
//     co_await engine::WaitSeconds(0.5);           // scaled seconds
//     co_await engine::WaitNextFrame();            // the next frame
//     co_await LoadTables();                       // another Routine, run inline to its end
//     co_await app.Scenes().LoadSceneAsync("Lobby");  // an asynchronous operation
//   }
//
// Every suspension hands the host one Yield (below); `co_await x` and `co_yield x` do the same.
// A Routine does nothing until it is started on a behaviour (Behaviour::StartRoutine), run inline
// by another routine, or driven by hand with MoveNext (a host that interprets the yields itself,
// such as a loading overlay that shows the status texts).
//
// What the engine does with each kind, when the routine is started on a behaviour:
//   NextFrame    resumes in the routine phase of the next frame
//   Seconds      resumes in the first routine phase at which the scaled time has advanced by at
//                least that much since the yield; RealSeconds likewise on unscaled time
//   Condition    asked at once and then once per frame; resumes once it returns true
//   Poll         a WaitObject: asked at once and then once per frame; resumes once KeepWaiting()
//                returns false. An empty pointer waits one frame.
//   Started      a started routine (RoutineHandle): resumes right when that routine ends, in the
//                same frame, wherever the two stand in the resume order; at once if it has ended
//   Nested       a Routine run inline: it starts at once, and when it ends the parent goes on in
//                the same frame
//   Status       a text: kept as the routine's LastStatus, and the routine goes on in the next
//                frame, as for NextFrame, so the text is seen for at least one frame. A host that
//                reads the yields itself (the loading overlay) shows it and goes on at once.
//
// A coroutine lambda should capture nothing: its captures live in the lambda object, which is
// gone once the call that made the Routine returns. Pass what the body needs as parameters.
//
// Errors. An exception thrown before the routine's first real wait propagates out of StartRoutine
// to the starter. Thrown later, it ends the routine that threw and is rethrown into its inline
// parent at the co_await (which may catch it; its scope guards run either way); one that leaves
// the started routine is logged as an error and stops it. A routine waiting on the one that failed
// is not told; it resumes as for any ending.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "RoutineHandle.h"
#include "WaitObject.h"

namespace engine {

class RoutinePromise;

// Waits, as values to co_await or co_yield.
struct WaitNextFrame {};
struct WaitSeconds {
  explicit WaitSeconds(double seconds) : Seconds(seconds) {}
  double Seconds;
};
struct WaitRealSeconds {
  explicit WaitRealSeconds(double seconds) : Seconds(seconds) {}
  double Seconds;
};

// g++ up to 12 destroys a class temporary that is built by aggregate initialization (a lambda's
// closure is one) twice when it is part of a co_await or co_yield expression: its members'
// destructors run once for the temporary and once more for a second frame slot it copies the
// temporary into. A lambda that captures a Ref, a shared_ptr or a string by value and is written
// inside the co_await therefore releases its captures twice. The conditions of WaitUntil and
// WaitWhile are where this happens in practice, so there a temporary callable whose state has a
// destructor does not compile with such a compiler; name the condition before the co_await:
//
//   std::function<bool()> ready = [ref] { return ref && ref->IsReady(); };
//   co_await engine::WaitUntil(std::move(ready));
//
// Captures by reference, `this` and plain pointers have no destructor and are fine inline.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ <= 12
inline constexpr bool kAwaitDestroysAggregateTemporariesTwice = true;
#else
inline constexpr bool kAwaitDestroysAggregateTemporariesTwice = false;
#endif

namespace detail {
// A callable given to a wait as a temporary (not a std::function) whose state needs destroying.
template <class F>
concept TemporaryConditionWithState =
    kAwaitDestroysAggregateTemporariesTwice && !std::is_lvalue_reference_v<F> &&
    !std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> &&
    !std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace detail

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> condition) : Condition(std::move(condition)) {}
  // See kAwaitDestroysAggregateTemporariesTwice: name the condition before the co_await.
  template <class F>
    requires detail::TemporaryConditionWithState<F>
  explicit WaitUntil(F&& condition) = delete;
  std::function<bool()> Condition;
};
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> condition) : Condition(std::move(condition)) {}
  // See kAwaitDestroysAggregateTemporariesTwice: name the condition before the co_await.
  template <class F>
    requires detail::TemporaryConditionWithState<F>
  explicit WaitWhile(F&& condition) = delete;
  std::function<bool()> Condition;
};

// The coroutine object. Owns the coroutine's frame and frees it when destroyed; move-only.
class Routine {
 public:
  using promise_type = RoutinePromise;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool IsValid() const { return static_cast<bool>(handle_); }
  // True once the body has returned or thrown (and for an empty Routine).
  bool IsDone() const { return !handle_ || handle_.done(); }

  // Runs the routine to its next suspension. Returns false when it has ended instead; an
  // exception it ended with is rethrown here. Current() then holds what it yielded.
  bool MoveNext();
  class Yield& Current();

 private:
  friend class RoutinePromise;
  friend class RoutineScheduler;
  explicit Routine(std::coroutine_handle<RoutinePromise> handle) : handle_(handle) {}

  // Resumes without throwing; an exception stays in the promise (takeError).
  void resume();
  std::exception_ptr takeError();
  // The next resume throws `error` at the routine's suspension point.
  void inject(std::exception_ptr error);

  std::coroutine_handle<RoutinePromise> handle_;
};

// One suspension's instruction to the host.
class Yield {
 public:
  enum class Kind { NextFrame, Seconds, RealSeconds, Condition, Poll, Started, Nested, Status };

  Yield() = default;
  Yield(WaitNextFrame) {}
  Yield(WaitSeconds w) : value_(ScaledSeconds{w.Seconds}) {}
  Yield(WaitRealSeconds w) : value_(RealSeconds{w.Seconds}) {}
  Yield(WaitUntil w) : value_(std::move(w.Condition)) {}
  Yield(WaitWhile w);
  template <class T>
    requires std::is_base_of_v<WaitObject, T>
  Yield(std::shared_ptr<T> waitObject) {
    if (waitObject) value_ = std::shared_ptr<WaitObject>(std::move(waitObject));
  }
  Yield(RoutineHandle started) : value_(std::move(started)) {}
  Yield(Routine nested) : value_(std::move(nested)) {}
  Yield(std::string status) : value_(std::move(status)) {}
  Yield(std::string_view status) : value_(std::string(status)) {}
  Yield(const char* status) : value_(std::string(status)) {}

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  double Seconds() const;
  const std::function<bool()>& Condition() const { return std::get<std::function<bool()>>(value_); }
  const std::shared_ptr<WaitObject>& Poll() const { return std::get<std::shared_ptr<WaitObject>>(value_); }
  const RoutineHandle& Started() const { return std::get<RoutineHandle>(value_); }
  const std::string& Status() const { return std::get<std::string>(value_); }
  // Moves the nested routine out (to run it); the Yield is a NextFrame after.
  Routine TakeNested();

 private:
  struct ScaledSeconds {
    double Value;
  };
  struct RealSeconds {
    double Value;
  };
  // Alternatives in the order of Kind.
  std::variant<std::monostate, ScaledSeconds, RealSeconds, std::function<bool()>, std::shared_ptr<WaitObject>,
               RoutineHandle, Routine, std::string>
      value_;
};

class RoutinePromise {
 public:
  struct Awaiter {
    RoutinePromise* Promise;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const {
      if (Promise->injected_) std::rethrow_exception(std::exchange(Promise->injected_, nullptr));
    }
  };

  Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  Awaiter await_transform(Yield yield) {
    current_ = std::move(yield);
    return Awaiter{this};
  }
  Awaiter yield_value(Yield yield) { return await_transform(std::move(yield)); }

 private:
  friend class Routine;
  Yield current_;
  std::exception_ptr error_;
  std::exception_ptr injected_;
  bool running_ = false;
};

}  // namespace engine
