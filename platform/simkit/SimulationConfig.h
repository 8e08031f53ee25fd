#pragma once
// The match's simulation configuration, an asset of its content: the frame's capacities (entity
// table, each component store, heap). Every runner of a match lays its frames out from it, so all
// peers stop at the same tick if a capacity is ever passed. A store it names none for keeps the
// kit's default capacity.
#include <cstdint>
#include <map>
#include <string>

#include "Asset.h"
#include "KitSettings.h"

namespace simkit {

class SimulationConfig final : public Asset {
 public:
  int32_t EntityCapacity = KitSettings::Default().EntityCapacity;
  int32_t HeapBytes = KitSettings::Default().HeapBytes;
  // By component type name.
  std::map<std::string, int32_t> ComponentCapacities;

  // `caller` with its capacities replaced by this configuration's (the kit's defaults where it
  // names none); the tick length and worker count stay the caller's.
  KitSettings Apply(const KitSettings& caller) const {
    KitSettings settings = KitSettings::Default();
    settings.DeltaTime = caller.DeltaTime;
    settings.WorkerCount = caller.WorkerCount;
    settings.EntityCapacity = EntityCapacity;
    settings.HeapBytes = HeapBytes;
    for (const auto& [name, capacity] : ComponentCapacities) settings.ComponentCapacities[name] = capacity;
    return settings;
  }
};

}  // namespace simkit
