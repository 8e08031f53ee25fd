/*
 * Builds the loading screen and, once it starts, fills its three panels with one of two sets of
 * tips. BuildScene creates the objects and leaves references to them, together with the six tip
 * pictures, in the controller's public lists. Start reads those lists, so they have to be filled
 * before it runs. For the exercise game Start also launches the routine that moves on to the game
 * scene.
 */
#include "LoadingSceneController.h"

#include <fmt/core.h>

#include <string>

#include "AnalyticsManager.h"
#include "LanguageManager.h"
#include "UserData.h"
#include "platform/engine/App.h"
#include "platform/engine/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

void LoadingSceneController::Start() {
  const int32_t set = engine::Random::Shared().Range(0, 2);
  // The second bound keeps a controller with fewer than three panels from being read past its end.
  for (int i = 0; i < kPanelCount && i < static_cast<int>(TipPanels.size()); ++i) {
    // One set maps i = 0, 1, 2 to tips 1, 2, 3 and the other to 4, 5, 6, so n - 1 stays within the
    // six sprites.
    const int n = set == 0 ? i + 1 : i + 4;
    const TipPanel& panel = TipPanels[static_cast<size_t>(i)];
    if (ui::Text* title = panel.Title.Get()) title->Value = LanguageManager::Instance().Get(fmt::format("LoadingTip{0}", n));
    if (ui::Text* description = panel.Description.Get()) {
      description->Value = LanguageManager::Instance().Get(fmt::format("LoadingTipDesc{0}", n));
    }
    if (ui::Image* image = panel.Image.Get()) {
      // The sprite goes in first, since the native size is that of the picture shown.
      image->SetSprite(TipSprites[static_cast<size_t>(n - 1)]);
      image->SetNativeSize();
    }
  }
  if (UserData::IsExcerciseGame) StartRoutine(startExerciseGame());
}

engine::Routine LoadingSceneController::startExerciseGame() {
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) analytics->LogEvent(kExerciseStartEvent);
  co_await engine::WaitSeconds(kExerciseDelaySeconds);
  co_await GetApp().Scenes().LoadSceneAsync(kGameScene, engine::LoadSceneMode::Single);
}

void LoadingSceneController::BuildScene(engine::Scene&) {
  engine::App& app = *engine::App::Current();
  engine::GameObject* root = app.CreateObject("LoadingCanvas");
  root->AddComponent<ui::Canvas>();
  root->AddComponent<ui::RectTransform>()->Stretch();
  root->AddComponent<ui::Image>()->SetColor(ui::Color::Black());
  auto* self = root->AddComponent<LoadingSceneController>();
  for (int i = 0; i < kPanelCount; ++i) {
    engine::GameObject* panel = app.CreateObject(fmt::format("TipPanel{}", i + 1), root);
    auto* rect = panel->AddComponent<ui::RectTransform>();
    rect->SizeDelta = {360, 480};
    // Gives x = -400, 0 and 400; with panels 360 wide that leaves a gap of 40 between neighbours.
    rect->AnchoredPosition = {static_cast<float>((i - 1) * 400), 0};
    TipPanel tip;
    engine::GameObject* image = app.CreateObject("Image", panel);
    image->AddComponent<ui::RectTransform>()->AnchoredPosition = {0, 80};
    tip.Image = image->AddComponent<ui::Image>();
    engine::GameObject* title = app.CreateObject("Title", panel);
    title->AddComponent<ui::RectTransform>()->AnchoredPosition = {0, -120};
    tip.Title = title->AddComponent<ui::Text>();
    engine::GameObject* description = app.CreateObject("Description", panel);
    description->AddComponent<ui::RectTransform>()->AnchoredPosition = {0, -190};
    tip.Description = description->AddComponent<ui::Text>();
    self->TipPanels.push_back(tip);
  }
  for (int n = 1; n <= kTipCount; ++n) {
    // Tip numbers start at 1 and array positions at 0, the same shift by one that Start uses when
    // it reads the sprite.
    self->TipSprites[static_cast<size_t>(n - 1)] =
        app.Resources().Load<engine::Sprite>(fmt::format("{}{}", kTipSpritePath, n));
  }
}

}  // namespace Krothals
