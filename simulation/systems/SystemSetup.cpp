#include "simulation/systems/SystemSetup.h"

#include "platform/simkit/KitSystems.h"
#include "simulation/systems/CharacterSubSystem.h"
#include "simulation/systems/CharacterSystem.h"
#include "simulation/systems/DangerZoneSystem.h"
#include "simulation/systems/GameProgressSystem.h"
#include "simulation/systems/ItemSystem.h"
#include "simulation/systems/NPCSystem.h"
#include "simulation/systems/PlayerAutoSystem.h"
#include "simulation/systems/PlayerSystem.h"
#include "simulation/systems/ProjectileSystem.h"
#include "simulation/systems/SubObjectSystem.h"
#include "simulation/systems/TrainSystem.h"
#include "simulation/systems/TutorialSubSystem.h"
#include "simulation/systems/TutorialSystem.h"

namespace Sim {

std::vector<std::unique_ptr<simkit::SystemBase>> SystemSetup::CreateSystems(const RuntimeConfig&,
                                                                            simkit::AssetRefSimulationConfig) {
  std::vector<std::unique_ptr<simkit::SystemBase>> systems;
  systems.push_back(std::make_unique<simkit::CullingSystem>());           // 0
  systems.push_back(std::make_unique<simkit::PhysicsSystem2D>());         // 1
  systems.push_back(std::make_unique<simkit::NavigationSystem>());        // 2
  systems.push_back(std::make_unique<simkit::EntityPrototypeSystem>());   // 3
  systems.push_back(std::make_unique<GameProgressSystem>());              // 4
  systems.push_back(std::make_unique<CharacterSystem>());                 // 5
  systems.push_back(std::make_unique<CharacterSubSystem>());              // 6
  systems.push_back(std::make_unique<PlayerSystem>());                    // 7
  systems.push_back(std::make_unique<PlayerAutoSystem>());                // 8
  systems.push_back(std::make_unique<NPCSystem>());                       // 9
  systems.push_back(std::make_unique<ProjectileSystem>());                // 10
  systems.push_back(std::make_unique<ItemSystem>());                      // 11
  systems.push_back(std::make_unique<TrainSystem>());                     // 12
  systems.push_back(std::make_unique<SubObjectSystem>());                 // 13
  systems.push_back(std::make_unique<DangerZoneSystem>());                // 14
  systems.push_back(std::make_unique<TutorialSystem>());                  // 15
  systems.push_back(std::make_unique<TutorialSubSystem>());               // 16
  return systems;
}

}  // namespace Sim
