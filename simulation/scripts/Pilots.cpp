#include "simulation/scripts/Pilots.h"

#include <map>
#include <utility>

namespace Sim::Pilots {

namespace {

// Ordered by type, so nothing depends on hashing.
std::map<PilotType, std::unique_ptr<const Base>>& Registry() {
  static std::map<PilotType, std::unique_ptr<const Base>> registry;
  return registry;
}

}  // namespace

void Base::OnStateExit(Frame&, simkit::EntityRef, FireState) const {}

void Init(Frame&) {
  // Only types with a script class get an entry; none is built in here yet.
  Registry().clear();
}

const Base* Get(PilotType type) {
  auto& registry = Registry();
  auto it = registry.find(type);
  return it == registry.end() ? nullptr : it->second.get();
}

void Register(PilotType type, std::unique_ptr<const Base> script) {
  if (script) {
    Registry()[type] = std::move(script);
  } else {
    Registry().erase(type);
  }
}

}  // namespace Sim::Pilots
