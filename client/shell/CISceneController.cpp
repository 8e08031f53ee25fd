#include "CISceneController.h"

#include "platform/engine/App.h"

namespace Krothals {

void CISceneController::LoadTitleScene() { GetApp().Scenes().LoadScene(kTitleScene, engine::LoadSceneMode::Single); }

}  // namespace Krothals
