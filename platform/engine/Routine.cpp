#include "Routine.h"

#include <cassert>
#include <cstdlib>

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    Routine old(std::move(*this));
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (!handle_) return;
  // A frame is never freed while its body runs: the scheduler only lets go of suspended routines.
  if (handle_.promise().running_) std::abort();
  handle_.destroy();
}

void Routine::resume() {
  RoutinePromise& p = handle_.promise();
  p.running_ = true;
  handle_.resume();
  p.running_ = false;
}

bool Routine::MoveNext() {
  if (IsDone()) return false;
  resume();
  if (handle_.done()) {
    if (auto error = takeError()) std::rethrow_exception(error);
    return false;
  }
  return true;
}

Yield& Routine::Current() { return handle_.promise().current_; }

std::exception_ptr Routine::takeError() { return std::exchange(handle_.promise().error_, nullptr); }

void Routine::inject(std::exception_ptr error) { handle_.promise().injected_ = std::move(error); }

Yield::Yield(WaitWhile w) : value_(std::function<bool()>([c = std::move(w.Condition)] { return !c(); })) {}

double Yield::Seconds() const {
  if (auto* s = std::get_if<ScaledSeconds>(&value_)) return s->Value;
  return std::get<RealSeconds>(value_).Value;
}

Routine Yield::TakeNested() {
  Routine r = std::move(std::get<Routine>(value_));
  value_ = std::monostate{};
  return r;
}

}  // namespace engine
