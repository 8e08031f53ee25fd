#include "simulation/systems/GameProgressSystem.h"

#include "simulation/systems/CharacterSubSystem.h"
#include "simulation/systems/CharacterSystem.h"
#include "simulation/systems/DangerZoneSystem.h"
#include "simulation/systems/NPCSystem.h"
#include "simulation/systems/PlayerAutoSystem.h"
#include "simulation/systems/ProjectileSystem.h"
#include "simulation/systems/SubObjectSystem.h"
#include "simulation/systems/TrainSystem.h"
#include "simulation/systems/TutorialSubSystem.h"
#include "simulation/systems/TutorialSystem.h"

namespace Sim {

using simkit::SystemDisable;
using simkit::SystemEnable;

void GameProgressSystem::OnInit(Frame& f) {
  if (f.RuntimeConfig().GameMode == GameMode::Solo) {
    f.Global()->GameState = GameState::Ready;
    SystemDisable<CharacterSystem>(f);
    SystemDisable<CharacterSubSystem>(f);
    SystemDisable<NPCSystem>(f);
    SystemDisable<ProjectileSystem>(f);
    SystemDisable<TrainSystem>(f);
    SystemDisable<SubObjectSystem>(f);
    SystemDisable<DangerZoneSystem>(f);
    SystemDisable<TutorialSystem>(f);
    SystemDisable<TutorialSubSystem>(f);
  } else {
    f.Global()->GameState = GameState::Playing;
    SystemDisable<NPCSystem>(f);
    SystemDisable<TrainSystem>(f);
    SystemDisable<SubObjectSystem>(f);
    SystemDisable<DangerZoneSystem>(f);
    SystemDisable<PlayerAutoSystem>(f);
  }
}

void GameProgressSystem::Update(Frame& f) {
  if (f.RuntimeConfig().GameMode == GameMode::Tutorial) return;
  _globals_& g = *f.Global();
  if (g.GameState != GameState::Ready) return;
  g.GameTime += g.DeltaTime;
  if (g.GameTime > ReadyTime) {
    g.GameState = GameState::Playing;
    SystemEnable<CharacterSystem>(f);
    SystemEnable<CharacterSubSystem>(f);
    SystemEnable<NPCSystem>(f);
    SystemEnable<ProjectileSystem>(f);
    SystemEnable<TrainSystem>(f);
    SystemEnable<SubObjectSystem>(f);
    SystemEnable<DangerZoneSystem>(f);
  }
}

}  // namespace Sim
