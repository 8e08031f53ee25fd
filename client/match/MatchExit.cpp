#include "MatchExit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "client/server/ClientStartup.h"
#include "client/server/LanguageManager.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "platform/engine/App.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/Runner.h"

namespace Krothals::MatchExit {

namespace {

// The manager showing the message; the message goes with it (a restart, another App).
engine::Ref<PopupManager> shownBy;

// The bridge leaves the active scene; the match's other scenes (the loading scene, a map scene
// loaded beside it) go here.
void unloadMatchScenes() {
  engine::App* app = engine::App::Current();
  if (!app) return;
  engine::SceneManager& scenes = app->Scenes();
  for (engine::Scene* scene : scenes.LoadedScenes()) {
    if (scene == &scenes.ActiveScene()) continue;
    const std::string& name = scene->Name();
    const bool match = name == "Loading" ||
                       std::any_of(kMapScenes.begin(), kMapScenes.end(), [&](const char* map) { return name == map; });
    if (match) scenes.UnloadSceneAsync(*scene);
  }
}

}  // namespace

void ShowConnectionLost(std::function<void()> beforeExit) {
  if (IsShowing()) return;
  PopupManager* popups = PopupManager::Instance();
  if (!popups) return;
  shownBy = popups;
  LanguageManager& texts = LanguageManager::Instance();
  popups->ShowCommonPopup(texts.Get("TextConnectError"), texts.Get("TextConnectErrorDesc"), std::nullopt,
                          [beforeExit = std::move(beforeExit)] {
                            shownBy.Reset();
                            if (beforeExit) beforeExit();
                            simkit::Runner::ShutdownAll();
                            unloadMatchScenes();
                            SceneBridge::ChangeScene(SceneBridge::kLobbyScene);
                          });
}

bool IsShowing() { return shownBy.Get() != nullptr; }

}  // namespace Krothals::MatchExit
