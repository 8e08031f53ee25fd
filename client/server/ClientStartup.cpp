/*
 * Wires the client into the engine before the first scene is loaded. SetUpClient registers
 * templates, start-up hooks and scene builders, and connects the popup texts to the language
 * table; a builder runs only when its scene is loaded. The intro scene then drives itself: its
 * timeline waits and asks the scene controller on the same object to go on to the title.
 */
#include "ClientStartup.h"

#include <string>
#include <string_view>

#include "LanguageManager.h"
#include "LoadingSceneController.h"
#include "RestartSceneController.h"
#include "client/shell/CISceneController.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/GameInitializer.h"
#include "client/shell/SceneBridge.h"
#include "client/shell/SuperObject.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

// The intro's own timeline: when it has played, it asks the controller for the title.
class IntroTimeline final : public engine::Behaviour {
 public:
  static constexpr double kIntroSeconds = 2;

 protected:
  void Start() override {
    Invoke(
        [this] {
          // The controller is looked up when the time is over, on this very object. If it is not
          // there, nothing happens and the intro stays.
          if (auto* controller = GetGameObject().GetComponent<CISceneController>()) controller->LoadTitleScene();
        },
        kIntroSeconds);
  }
};

constexpr int32_t kBridgeSortOrder = 800;  // above the scenes, under the popups and the overlay

void BuildIntro(engine::Scene&) {
  // The builders create objects through the current App without a test, so a scene may be built
  // only while one exists.
  engine::GameObject* root = engine::App::Current()->CreateObject("CISceneController");
  root->AddComponent<CISceneController>();
  root->AddComponent<IntroTimeline>();
}

void BuildBridge(engine::Scene&) {
  engine::GameObject* root = engine::App::Current()->CreateObject("SceneBridgeCanvas");
  root->AddComponent<ui::Canvas>()->SortOrder = kBridgeSortOrder;
  // Stretched over the whole canvas, so that the black image below hides everything sorted under
  // it.
  root->AddComponent<ui::RectTransform>()->Stretch();
  root->AddComponent<ui::Image>()->SetColor(ui::Color::Black());
}

void BuildEmpty(engine::Scene&) {}

}  // namespace

void RegisterClientScenes(engine::SceneManager& scenes) {
  scenes.Register(kIntroScene, BuildIntro);
  scenes.Register(SceneBridge::kBridgeScene, BuildBridge);
  scenes.Register(LoadingSceneController::kSceneName, LoadingSceneController::BuildScene);
  scenes.Register(RestartSceneController::kSceneName, RestartSceneController::BuildScene);
  // An empty builder still makes the name known to the scene manager, so these scenes can be
  // loaded by name.
  for (const char* name : {"Title", "Lobby", "Game", "Opening", "Tutorial"}) scenes.Register(name, BuildEmpty);
  for (const char* name : kMapScenes) scenes.Register(name, BuildEmpty);
}

void SetUpClient(engine::App& app) {
  AddSystemTemplates(app.Resources());
  app.AddStartupHook(SuperObject::OnRuntimeInitialize);
  app.AddStartupHook(GameInitializer::_);
  RegisterClientScenes(app.Scenes());
  // The language table is not loaded here but when a text is first looked up, unless something
  // else has used LanguageManager before. A failing load therefore throws from that lookup and not
  // from the set-up.
  CommonPopup::TextLookup = [](std::string_view key) { return LanguageManager::Instance().Get(key); };
}

}  // namespace Krothals
