#pragma once
// Capacities of a frame, fixed for a match. Used when the match names no simulation configuration.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "FP.h"

namespace simkit {

struct KitSettings {
  int32_t EntityCapacity = 1024;
  // Capacity of every component store not named in ComponentCapacities.
  int32_t DefaultComponentCapacity = 512;
  // By component type name.
  std::unordered_map<std::string, int32_t> ComponentCapacities;
  // Bytes of the frame's heap.
  int32_t HeapBytes = 64 * 1024;
  // Seconds per tick (raw 1092 = 1/60 s, truncated).
  FP DeltaTime = FP::FromRaw(1092);
  // Threads that share a system's array tasks, the simulation's own included (TaskScheduler.h);
  // 1 runs everything on the simulation's thread. Results do not depend on it.
  int32_t WorkerCount = 1;

  static KitSettings Default() { return {}; }
  int32_t CapacityOf(const std::string& component) const {
    auto it = ComponentCapacities.find(component);
    return it == ComponentCapacities.end() ? DefaultComponentCapacity : it->second;
  }
};

}  // namespace simkit
