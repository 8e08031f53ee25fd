#include "MatchScenes.h"

#include "AimingGuideTemplates.h"
#include "AlertMessage.h"
#include "ControlsLayout.h"
#include "EmoticonPanel.h"
#include "EntityViewTemplates.h"
#include "EventEffectTemplates.h"
#include "EventsListener.h"
#include "HudResources.h"
#include "IngameCamera.h"
#include "IngameController.h"
#include "IngameVoiceController.h"
#include "KillLog.h"
#include "LocalGameStarter.h"
#include "MatchConnection.h"
#include "MiniMap.h"
#include "RenderCamera.h"
#include "SocialResources.h"
#include "UnitRendererTemplates.h"
#include "client/server/ClientStartup.h"
#include "client/server/LoadingSceneController.h"
#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/views/EntityViewUpdater.h"

namespace Krothals {

void SetUpMatch(engine::App& app) {
  app.Resources().AddTemplate(MatchConnection::TemplatePath.Path, MatchConnection::BuildTemplate);
  AddHudResources(app.Resources());
  AddAimingGuideTemplates(app.Resources());
  AddControlResources(app.Resources());
  AddEntityViewTemplates(app.Resources());
  AddEventEffectTemplates(app.Resources());
  AddSocialResources(app.Resources());
  AddEntityViewShaders(app);
  RegisterMatchScenes(app.Scenes());
  AddTutorialResources(app.Resources());
  AddUnitRendererTemplates(app);
}

void RegisterMatchScenes(engine::SceneManager& scenes) {
  scenes.Register(LoadingSceneController::kGameScene, BuildMatchScene);
  scenes.Register("Tutorial", BuildTutorialScene);
  for (const char* name : kMapScenes) scenes.Register(name, BuildMatchScene);
}

void BuildMatchScene(engine::Scene&) {
  engine::App& app = *engine::App::Current();
  engine::GameObject* starter = app.CreateObject("LocalGameStarter");
  starter->AddComponent<LocalGameStarter>();

  // The HUD's canvas: the 3D-UI root (overhead bars, damage numbers) under everything else.
  engine::GameObject* canvas = app.CreateObject("IngameCanvas");
  canvas->AddComponent<ui::Canvas>();
  engine::GameObject* threeDUIRoot = app.CreateObject("ThreeDUIRoot", canvas);
  threeDUIRoot->AddComponent<ui::RectTransform>()->Stretch();
  // Expanded, the minimap moves one place later: over the banner.
  MiniMap::Build(*canvas);
  AlertMessage::Build(*canvas);
  KillLog::Build(*canvas);
  EmoticonPanel::Build(*canvas);

  // The controller finds the view updater on its own object when it is created.
  engine::GameObject* controller = app.CreateObject("IngameController");
  controller->AddComponent<views::EntityViewUpdater>();
  controller->AddComponent<IngameController>()->ThreeDUIRootTransform = threeDUIRoot;

  // Banners, effects and voices for the simulation's events.
  app.CreateObject("EventsListener")->AddComponent<EventsListener>();
  app.CreateObject("IngameVoiceController")->AddComponent<IngameVoiceController>();

  // The touch controls over the HUD; their controller after the match controller, whose views
  // its after-frame work reads.
  BuildControls(*canvas, *app.CreateObject("LocalInput"));

  // The camera rig after the controller: it finds the controller when enabled, and follows the
  // views after the controller has placed them for the frame (both in the late per-frame phase);
  // it also sets the runner's prediction area.
  IngameCamera::Build(*app.CreateObject("IngameCamera"));

  // The result panels' model stage.
  RenderCamera::Build(*app.CreateObject("RenderCamera"));
}

}  // namespace Krothals
