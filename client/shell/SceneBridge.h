#pragma once
// The way into the lobby: a transition scene covers the screen while the scene being left is
// unloaded and the next one is loaded behind the loading overlay.
//
// ChangeScene runs the transition as a routine on the bridge manager (its first step, loading
// "SceneBridge" on top, is asked for when the call returns):
//   1. load "SceneBridge" additively, wait
//   2. unload the scene that was active at the call, wait
//   3. load the next scene additively under the overlay (input not blocked), wait
//   4. for "Lobby": wait, frame by frame, until IsWaitNextSceneOpen is false
//   5. unload "SceneBridge", wait
// The lobby home screen clears IsWaitNextSceneOpen once its first lobby refresh has been applied;
// nothing sets it again, so only the first entry into the lobby per manager waits.
#include <string>

#include "SuperObject.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class SceneBridge final : public SuperObject::Behaviour<SceneBridge> {
 public:
  static constexpr const char* kBridgeScene = "SceneBridge";
  static constexpr const char* kLobbyScene = "Lobby";

  bool IsWaitNextSceneOpen = true;

  static void ChangeScene(const std::string& nextSceneName);

 private:
  engine::Routine transition(std::string leftSceneName, std::string nextSceneName);
};

}  // namespace Krothals
