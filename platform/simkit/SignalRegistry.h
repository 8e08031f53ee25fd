#pragma once
// The process-wide table of signal interfaces (see Signal.h): each registered interface gets an
// index and a cast that tells whether a system implements it.
#include <cstdint>
#include <mutex>
#include <vector>

#include "SystemBase.h"

namespace simkit {

template <class I>
struct SignalTypeId {
  static inline int32_t Value = -1;
};

class SignalRegistry {
 public:
  using Cast = void* (*)(SystemBase*);
  static SignalRegistry& Instance() {
    static SignalRegistry registry;
    return registry;
  }
  // The registered signals' casts, by signal index.
  std::vector<Cast> Casts() {
    std::lock_guard lock(mutex_);
    return casts_;
  }

  template <class I>
  int32_t Register() {
    std::lock_guard lock(mutex_);
    if (SignalTypeId<I>::Value < 0) {
      SignalTypeId<I>::Value = static_cast<int32_t>(casts_.size());
      casts_.push_back([](SystemBase* s) -> void* { return dynamic_cast<I*>(s); });
    }
    return SignalTypeId<I>::Value;
  }

 private:
  std::mutex mutex_;
  std::vector<Cast> casts_;
};

template <class I>
int32_t RegisterSignal() {
  return SignalRegistry::Instance().Register<I>();
}

}  // namespace simkit
