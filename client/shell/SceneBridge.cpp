/*
 * Changes scenes by way of a bridge scene, in one routine that awaits each load or unload before
 * it starts the next.
 */
#include "SceneBridge.h"

#include <utility>

#include "TransparentLoading.h"
#include "platform/engine/App.h"

namespace Krothals {

void SceneBridge::ChangeScene(const std::string& nextSceneName) {
  SceneBridge* bridge = Instance();
  if (!bridge) return;
  std::string left = bridge->GetApp().Scenes().ActiveScene().Name();
  bridge->StartRoutine(bridge->transition(std::move(left), nextSceneName));
}

// Both names are taken by value, so the routine owns them across its waits, when the caller's
// string may be gone.
engine::Routine SceneBridge::transition(std::string leftSceneName, std::string nextSceneName) {
  engine::SceneManager& scenes = GetApp().Scenes();
  co_await scenes.LoadSceneAsync(kBridgeScene, engine::LoadSceneMode::Additive);
  co_await scenes.UnloadSceneAsync(leftSceneName);
  co_await TransparentLoading::ProcessAsync(false, scenes.LoadSceneAsync(nextSceneName, engine::LoadSceneMode::Additive));
  if (nextSceneName == kLobbyScene) {
    while (IsWaitNextSceneOpen) co_await engine::WaitNextFrame();
  }
  co_await scenes.UnloadSceneAsync(kBridgeScene);
}

}  // namespace Krothals
