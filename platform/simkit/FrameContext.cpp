#include "FrameContext.h"

#include <string>

#include "SimulationError.h"

namespace simkit {

FrameContext::FrameContext(std::shared_ptr<const FrameLayout> layout, std::vector<std::unique_ptr<SystemBase>> systems)
    : layout_(std::move(layout)), systems_(std::move(systems)) {
  if (systems_.size() > 256) throw SimulationError("at most 256 systems");
  for (size_t i = 0; i < systems_.size(); ++i) indices_.emplace(typeid(*systems_[i]), static_cast<int32_t>(i));
}

int32_t FrameContext::IndexOf(std::type_index type) const {
  auto it = indices_.find(type);
  if (it == indices_.end()) throw SimulationError(std::string("system not in the list: ") + type.name());
  return it->second;
}

}  // namespace simkit
