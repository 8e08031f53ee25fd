#include "RoutineScheduler.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "Behaviour.h"
#include "GameObject.h"
#include "Log.h"
#include "Time.h"

namespace engine {

namespace detail {

void Retain(RoutineTask* task) { ++task->Refs; }
void Release(RoutineTask* task) {
  if (--task->Refs == 0) delete task;
}

}  // namespace detail

using detail::RoutineTask;

namespace {

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

RoutineHandle::RoutineHandle(RoutineTask* task) : task_(task) {
  if (task_) detail::Retain(task_);
}
RoutineHandle::RoutineHandle(const RoutineHandle& other) : RoutineHandle(other.task_) {}
RoutineHandle::RoutineHandle(RoutineHandle&& other) noexcept : task_(std::exchange(other.task_, nullptr)) {}
RoutineHandle& RoutineHandle::operator=(RoutineHandle other) noexcept {
  std::swap(task_, other.task_);
  return *this;
}
RoutineHandle::~RoutineHandle() {
  if (task_) detail::Release(task_);
}
bool RoutineHandle::IsRunning() const { return task_ && !task_->Ended; }
const std::string& RoutineHandle::LastStatus() const {
  static const std::string none;
  return task_ ? task_->Status : none;
}

RoutineScheduler::~RoutineScheduler() {
  // The App ends every routine with its host before this; what is left holds no frame.
  for (RoutineTask* t : tasks_) {
    t->Ended = true;  // a handle kept past the App reads it as ended
    t->Stack.clear();
    for (RoutineTask* w : t->Waiters) detail::Release(w);
    t->Waiters.clear();
  }
  for (RoutineTask* t : tasks_) detail::Release(t);
}

RoutineHandle RoutineScheduler::Start(Behaviour& host, Routine routine) {
  if (!routine.IsValid() || routine.IsDone()) return {};
  if (!host.canHostRoutines()) {
    Log::Error(fmt::format("Routine not started: \"{}\" is inactive, disabled or destroyed",
                           host.GetGameObject().Name()));
    return {};
  }
  auto* t = new RoutineTask;
  detail::Retain(t);
  t->Host = &host;
  t->Stack.push_back(std::move(routine));
  tasks_.push_back(t);
  host.routines_.push_back(t);
  RoutineHandle handle(t);
  t->Starting = true;
  step(*t);
  t->Starting = false;
  if (t->StartError) std::rethrow_exception(std::exchange(t->StartError, nullptr));
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle, const Behaviour* host) {
  if (handle.task_ && (!host || handle.task_->Host == host)) stop(*handle.task_);
}

void RoutineScheduler::StopAll(Behaviour& host) {
  std::vector<RoutineTask*> hosted = std::move(host.routines_);
  host.routines_.clear();
  for (RoutineTask* t : hosted) {
    // The task may end while another one stops (a scope guard's doing), hence the extra count.
    detail::Retain(t);
    stop(*t);
    detail::Release(t);
  }
}

int32_t RoutineScheduler::RunningCount() const {
  return static_cast<int32_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const RoutineTask* t) { return !t->Ended; }));
}

bool RoutineScheduler::resumable(const RoutineTask& t) const {
  return !t.Ended && !t.Running && !t.StopRequested && t.Host->canHostRoutines();
}

bool RoutineScheduler::waitOver(RoutineTask& t) {
  Routine& top = t.Stack.back();
  const Yield& y = top.Current();
  try {
    if (y.GetKind() == Yield::Kind::Condition) return y.Condition()();
    return !y.Poll()->KeepWaiting();
  } catch (...) {
    top.inject(std::current_exception());
    return true;
  }
}

void RoutineScheduler::step(RoutineTask& t) {
  t.Running = true;
  t.SteppedFrame = time_.FrameCount();
  std::exception_ptr error;
  bool ended = false;
  for (;;) {
    Routine& top = t.Stack.back();
    top.resume();
    if (top.IsDone()) {
      std::exception_ptr childError = top.takeError();
      t.Stack.pop_back();
      if (t.Stack.empty()) {
        error = std::move(childError);
        ended = true;
        break;
      }
      // The end of an inline routine is a suspension too: a stopped routine stops there.
      if (t.StopRequested) break;
      // The parent goes on in the same frame, seeing the child's exception at its co_await.
      if (childError) t.Stack.back().inject(std::move(childError));
      continue;
    }
    if (t.StopRequested) break;
    Yield& y = top.Current();
    t.Wait = y.GetKind();
    switch (t.Wait) {
      case Yield::Kind::Status:
        // A text is shown for a frame: the routine goes on in the next frame, as for NextFrame.
        t.Status = y.Status();
        break;
      case Yield::Kind::Nested: {
        Routine child = y.TakeNested();
        if (child.IsValid() && !child.IsDone()) t.Stack.push_back(std::move(child));
        continue;
      }
      case Yield::Kind::Started: {
        RoutineTask* other = y.Started().task_;
        if (!other || other->Ended) continue;
        detail::Retain(&t);
        other->Waiters.push_back(&t);
        break;
      }
      case Yield::Kind::Condition:
      case Yield::Kind::Poll:
        if (waitOver(t)) continue;
        break;
      case Yield::Kind::Seconds:
        t.Until = time_.TimeSinceStart() + y.Seconds();
        break;
      case Yield::Kind::RealSeconds:
        t.Until = time_.UnscaledTime() + y.Seconds();
        break;
      case Yield::Kind::NextFrame:
        break;
    }
    break;
  }
  t.Running = false;
  if (ended) {
    finish(t, std::move(error));
  } else if (t.StopRequested) {
    finish(t, nullptr);
  }
}

void RoutineScheduler::stop(RoutineTask& t) {
  if (t.Ended) return;
  if (t.Running) {
    t.StopRequested = true;
    return;
  }
  finish(t, nullptr);
}

void RoutineScheduler::finish(RoutineTask& t, std::exception_ptr error) {
  t.Ended = true;
  // Innermost first: an inline child may hold references into its parent's frame.
  while (!t.Stack.empty()) t.Stack.pop_back();
  Behaviour& host = *t.Host;
  auto& hosted = host.routines_;
  if (auto it = std::find(hosted.begin(), hosted.end(), &t); it != hosted.end()) {
    *it = hosted.back();
    hosted.pop_back();
  }
  if (error) {
    if (t.Starting) {
      t.StartError = std::move(error);
    } else {
      Log::Error(fmt::format("Routine on \"{}\" stopped by an exception: {}", host.GetGameObject().Name(),
                             Describe(error)));
    }
  }
  std::vector<RoutineTask*> waiters = std::move(t.Waiters);
  t.Waiters.clear();
  for (RoutineTask* w : waiters) {
    const bool waitingHere = !w->Ended && w->Wait == Yield::Kind::Started && !w->Stack.empty() &&
                             w->Stack.back().Current().GetKind() == Yield::Kind::Started &&
                             w->Stack.back().Current().Started().task_ == &t;
    if (waitingHere) {
      if (resumable(*w)) {
        step(*w);
      } else {
        // Its host is between states (or it is stopping): let the next routine phase decide.
        w->Wait = Yield::Kind::NextFrame;
      }
    }
    detail::Release(w);
  }
}

void RoutineScheduler::ResumePass() {
  const int64_t frame = time_.FrameCount();
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask* t = tasks_[i];
    if (t->Ended || t->Running || t->SteppedFrame == frame) continue;
    bool ready = false;
    switch (t->Wait) {
      case Yield::Kind::NextFrame:
      case Yield::Kind::Status:
        ready = true;
        break;
      case Yield::Kind::Seconds:
        ready = time_.TimeSinceStart() >= t->Until;
        break;
      case Yield::Kind::RealSeconds:
        ready = time_.UnscaledTime() >= t->Until;
        break;
      case Yield::Kind::Condition:
      case Yield::Kind::Poll:
        ready = resumable(*t) && waitOver(*t);
        break;
      default:
        break;
    }
    if (ready && resumable(*t)) step(*t);
  }
  // Drop the ended ones, keeping the order of the rest.
  size_t kept = 0;
  for (RoutineTask* t : tasks_) {
    if (t->Ended) {
      detail::Release(t);
    } else {
      tasks_[kept++] = t;
    }
  }
  tasks_.resize(kept);
}

}  // namespace engine
