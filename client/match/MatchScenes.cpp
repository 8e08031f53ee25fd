#include "MatchScenes.h"

#include "LocalGameStarter.h"
#include "MatchConnection.h"
#include "client/server/ClientStartup.h"
#include "client/server/LoadingSceneController.h"
#include "platform/engine/App.h"

namespace Krothals {

void SetUpMatch(engine::App& app) {
  app.Resources().AddTemplate(MatchConnection::TemplatePath.Path, MatchConnection::BuildTemplate);
  RegisterMatchScenes(app.Scenes());
}

void RegisterMatchScenes(engine::SceneManager& scenes) {
  scenes.Register(LoadingSceneController::kGameScene, BuildMatchScene);
  scenes.Register("Tutorial", BuildMatchScene);
  for (const char* name : kMapScenes) scenes.Register(name, BuildMatchScene);
}

void BuildMatchScene(engine::Scene&) {
  engine::GameObject* starter = engine::App::Current()->CreateObject("LocalGameStarter");
  starter->AddComponent<LocalGameStarter>();
}

}  // namespace Krothals
