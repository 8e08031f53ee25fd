#pragma once
// The fixed list of a match's systems; a system's position is its number (bit i of the globals'
// Systems). Every mode runs the same list.
#include <memory>
#include <vector>

#include "platform/simkit/AssetRef.h"
#include "platform/simkit/SystemBase.h"
#include "simulation/model/RuntimeConfig.h"

namespace Sim {

struct SystemSetup {
  static constexpr int SystemCount = 17;
  // Both arguments are ignored: the list is the same for every match.
  static std::vector<std::unique_ptr<simkit::SystemBase>> CreateSystems(const RuntimeConfig& runtimeConfig,
                                                                        simkit::AssetRefSimulationConfig simulationConfig);
};

}  // namespace Sim
