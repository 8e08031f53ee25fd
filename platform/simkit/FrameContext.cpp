#include "FrameContext.h"

#include <string>

#include "Signal.h"
#include "SimulationError.h"

namespace simkit {

FrameContext::FrameContext(std::shared_ptr<const FrameLayout> layout, std::vector<std::unique_ptr<SystemBase>> systems)
    : layout_(std::move(layout)), systems_(std::move(systems)) {
  if (systems_.size() > 256) throw SimulationError("at most 256 systems");
  for (size_t i = 0; i < systems_.size(); ++i) {
    const SystemBase& system = *systems_[i];
    indices_.emplace(typeid(system), static_cast<int32_t>(i));
  }
  RegisterSignal<ISignalOnPlayerDataSet>();
  const auto casts = SignalRegistry::Instance().Casts();
  signalHandlers_.resize(casts.size());
  for (size_t s = 0; s < casts.size(); ++s) {
    for (size_t i = 0; i < systems_.size(); ++i) {
      if (void* handler = casts[s](systems_[i].get())) signalHandlers_[s].push_back({static_cast<int32_t>(i), handler});
    }
  }
}

const std::vector<SignalHandler>& FrameContext::SignalHandlers(int32_t signal) const {
  static const std::vector<SignalHandler> none;
  // A signal registered after this context was made has no handlers in this match.
  if (signal < 0 || static_cast<size_t>(signal) >= signalHandlers_.size()) return none;
  return signalHandlers_[static_cast<size_t>(signal)];
}

void FrameHooks::Restore(Frame& target, const Frame& source) const {
  target.CopyFrom(source);
  for (const RestoreFn& restore : OnRestore) restore(target, source);
}

int32_t FrameContext::IndexOf(std::type_index type) const {
  auto it = indices_.find(type);
  if (it == indices_.end()) throw SimulationError(std::string("system not in the list: ") + type.name());
  return it->second;
}

}  // namespace simkit
