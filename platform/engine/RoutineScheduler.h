#pragma once
// Runs the started routines of one App (see Routine.h for what each yield does).
//
// Resume order: routines resume in the order they were started, once per frame at most in the
// routine phase; a routine that already ran in the frame (it was started, or woken by the end of
// a routine it waited on) waits for the next one. The list is a vector, compacted after each pass.
//
// Stopping: a routine stops when its host is disabled (its own flag or its object's activity) or
// destroyed. A routine that is running when told to stop (it disabled or destroyed its own host)
// runs on to its next suspension and stops there. A routine's frames, its inline children's first,
// are freed when it ends or stops, never while it runs.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "Routine.h"
#include "RoutineHandle.h"

namespace engine {

class Behaviour;
class Time;

namespace detail {

// A started routine: the routine and the inline routines it runs, innermost last, and its wait.
// Counted: the scheduler's list, each RoutineHandle and each routine waiting on it hold one.
struct RoutineTask {
  int32_t Refs = 0;
  Behaviour* Host = nullptr;
  std::vector<Routine> Stack;
  Yield::Kind Wait = Yield::Kind::NextFrame;
  double Until = 0;                   // seconds: end of a Seconds or RealSeconds wait
  std::vector<RoutineTask*> Waiters;  // routines waiting for this one to end
  std::string Status;
  std::exception_ptr StartError;
  int64_t SteppedFrame = -1;
  bool Running = false;
  bool Ended = false;
  bool StopRequested = false;
  bool Starting = false;
};

void Retain(RoutineTask* task);
void Release(RoutineTask* task);

}  // namespace detail

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs `routine` on `host` at once, up to its first wait. A host that is not awake, enabled and
  // active gets no routine (an error is logged and the handle is empty).
  RoutineHandle Start(Behaviour& host, Routine routine);
  // Stops the routine; with `host`, only when it runs on that behaviour.
  void Stop(const RoutineHandle& handle, const Behaviour* host = nullptr);
  void StopAll(Behaviour& host);
  // The routine phase of a frame.
  void ResumePass();

  // Routines started and not yet ended.
  int32_t RunningCount() const;

 private:
  void step(detail::RoutineTask& task);
  void stop(detail::RoutineTask& task);
  void finish(detail::RoutineTask& task, std::exception_ptr error);
  bool resumable(const detail::RoutineTask& task) const;
  // Asks a Condition or Poll wait; an exception it throws is handed to the routine (true).
  bool waitOver(detail::RoutineTask& task);

  const Time& time_;
  std::vector<detail::RoutineTask*> tasks_;
};

}  // namespace engine
