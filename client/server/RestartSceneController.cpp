/*
 * Tears the client down and starts it again from a single routine, which has to outlive everything
 * it destroys. Its own object is therefore spared, and a frame passes after each round of
 * destruction before the next step relies on it.
 */
#include "RestartSceneController.h"

#include <algorithm>

#include "UserData.h"
#include "client/shell/SuperObject.h"
#include "platform/engine/App.h"

namespace Krothals {

void RestartSceneController::Start() { StartRoutine(restart()); }

engine::Routine RestartSceneController::restart() {
  engine::App& app = GetApp();
  if (SuperObject* root = SuperObject::Instance()) engine::Destroy(&root->GetGameObject());
  co_await engine::WaitNextFrame();

  for (engine::Scene* scene : app.Scenes().LoadedScenes()) {
    // Scenes lacking a name or a path are passed over and keep their objects.
    if (scene->Name().empty() || scene->Path().empty()) continue;
    for (engine::GameObject* top : scene->RootObjects()) {
      if (top == &GetGameObject()) continue;
      const bool kept = std::find(kPersistentLibraryObjects.begin(), kPersistentLibraryObjects.end(), top->Name()) !=
                        kPersistentLibraryObjects.end();
      if (!kept) engine::Destroy(top);
    }
  }
  // The old objects must be gone before the start-up hooks build their replacements.
  co_await engine::WaitNextFrame();

  app.RunStartupHooks();
  UserData::Reset();
  app.Scenes().LoadScene(kTitleScene, engine::LoadSceneMode::Single);
}

void RestartSceneController::BuildScene(engine::Scene&) {
  engine::App::Current()->CreateObject("RestartSceneController")->AddComponent<RestartSceneController>();
}

}  // namespace Krothals
