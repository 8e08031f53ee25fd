#pragma once
// The handle of a started routine (Behaviour::StartRoutine). It tells whether the routine still
// runs and the last status text it yielded; a routine that yields it waits until it has ended.
// Handles are copied freely and keep only the routine's small record alive, never its frame.
#include <string>

namespace engine {

namespace detail {
struct RoutineTask;
}

class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(const RoutineHandle& other);
  RoutineHandle(RoutineHandle&& other) noexcept;
  RoutineHandle& operator=(RoutineHandle other) noexcept;
  ~RoutineHandle();

  // True until the routine ends: it finished, failed or was stopped.
  bool IsRunning() const;
  // The last text the routine (or a routine it ran inline) yielded; empty if none.
  const std::string& LastStatus() const;

  explicit operator bool() const { return task_ != nullptr; }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) { return a.task_ == b.task_; }

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(detail::RoutineTask* task);

  detail::RoutineTask* task_ = nullptr;
};

}  // namespace engine
