#pragma once
// What every frame of one match shares and does not copy: the system list and the match's set-up.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Event.h"
#include "Frame.h"
#include "FrameHooks.h"
#include "SystemBase.h"
#include "TaskScheduler.h"

namespace simkit {

class AssetDB;

// A system that handles a signal: its place in the list and itself as the signal's interface.
struct SignalHandler {
  int32_t System;
  void* Handler;
};

class FrameContext {
 public:
  FrameContext(std::shared_ptr<const FrameLayout> layout, std::vector<std::unique_ptr<SystemBase>> systems);

  const std::shared_ptr<const FrameLayout>& Layout() const { return layout_; }
  const std::vector<std::unique_ptr<SystemBase>>& Systems() const { return systems_; }
  // Position of the system of dynamic type `type` in the list; a type not in the list stops the match.
  int32_t IndexOf(std::type_index type) const;
  // The systems that handle the signal of registry index `signal`, in system order.
  const std::vector<SignalHandler>& SignalHandlers(int32_t signal) const;

  // Free event objects, reused by every frame of the match.
  EventPool& Events() { return events_; }

  // The game's set-up record of the match (read-only for the rules).
  std::shared_ptr<const void> GameConfig;
  // The same record as the bytes every peer received, as the kit carries it.
  std::vector<uint8_t> GameConfigBytes;
  // The match's read-only assets (specs, maps, prototypes), the same on every peer.
  std::shared_ptr<const AssetDB> Assets;
  // Position and restore callbacks of the layers, and the session's culling state (FrameHooks.h).
  FrameHooks Hooks;
  // The match's worker pool and per-tick scratch memory (one worker until set otherwise).
  TaskScheduler& Tasks() { return *tasks_; }

 private:
  std::shared_ptr<const FrameLayout> layout_;
  std::vector<std::unique_ptr<SystemBase>> systems_;
  std::unordered_map<std::type_index, int32_t> indices_;
  std::vector<std::vector<SignalHandler>> signalHandlers_;
  EventPool events_;
  std::unique_ptr<TaskScheduler> tasks_ = std::make_unique<TaskScheduler>();
};

// The per-system switch, by system type.
template <class T>
int32_t SystemIndex(const Frame& f) {
  return f.Context()->IndexOf(typeid(T));
}
template <class T>
void SystemEnable(Frame& f) {
  f.SystemBits().Set(SystemIndex<T>(f));
}
template <class T>
void SystemDisable(Frame& f) {
  f.SystemBits().Clear(SystemIndex<T>(f));
}
template <class T>
bool SystemIsEnabled(Frame& f) {
  return f.SystemBits().IsSet(SystemIndex<T>(f));
}

template <class E>
E& Frame::RaiseEvent() {
  std::unique_ptr<E> e = context_ ? context_->Events().Acquire<E>() : std::make_unique<E>();
  e->Tick = Number();
  E& raised = *e;
  events_.push_back(std::move(e));
  return raised;
}

}  // namespace simkit
