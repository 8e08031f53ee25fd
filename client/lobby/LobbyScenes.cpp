#include "LobbyScenes.h"

#include "LobbyScreen.h"
#include "MatchScreen.h"
#include "client/shell/SceneBridge.h"
#include "client/shell/UIController.h"
#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void SetUpLobby(engine::App& app) { app.Scenes().Register(SceneBridge::kLobbyScene, BuildLobbyScene); }

void BuildLobbyScene(engine::Scene&) {
  engine::App& app = *engine::App::Current();
  engine::GameObject* canvas = app.CreateObject("LobbyCanvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::RectTransform>()->Stretch();
  auto* controller = canvas->AddComponent<UIController>();
  engine::GameObject* home = app.CreateObject("LobbyScreen", canvas);
  home->AddComponent<ui::RectTransform>()->Stretch();
  auto* lobby = home->AddComponent<LobbyScreen>();
  MatchScreen* match = MatchScreen::BuildScreen(*canvas);
  controller->ScreenBases = {lobby, match};
}

}  // namespace Krothals
