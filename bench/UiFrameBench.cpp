// A lobby-sized UI frame: 2,000 widgets (panels, images, texts, buttons, toggles) on a scene
// canvas and a popup canvas, with 200 running tweens (fades, moves, pulses), one App::Step each;
// and a tap over the same tree, which raycasts every widget. Goal: a frame well under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

constexpr int kWidgets = 2000;
constexpr int kTweens = 200;

// The App owns the objects; the two vectors only point into it. Returning or moving a UiScene
// moves the pointer to the App and not the App itself, so these pointers and the ones captured by
// the tweens stay valid.
struct UiScene {
  std::unique_ptr<engine::App> App;
  std::vector<ui::Image*> Images;
  std::vector<ui::RectTransform*> Rects;
};

UiScene Build() {
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  UiScene s{std::make_unique<engine::App>(std::move(config)), {}, {}};
  engine::App& app = *s.App;
  engine::GameObject* scene = app.CreateObject("SceneCanvas");
  scene->AddComponent<ui::Canvas>();
  engine::GameObject* popups = app.CreateObject("PopupCanvas");
  popups->AddComponent<ui::Canvas>()->SortOrder = 100;
  // Rows of five: a panel holding an image, a text, a button face and a toggle.
  int made = 0;
  // A row makes five widgets, so 2,000 widgets take 400 rows. Every fourth one goes to the popup
  // canvas: 100 rows there, 300 on the scene canvas.
  for (int row = 0; made < kWidgets; ++row) {
    engine::GameObject* parent = row % 4 == 0 ? popups : scene;
    engine::GameObject* panel = app.CreateObject("Row" + std::to_string(row), parent);
    auto* panelRect = panel->AddComponent<ui::RectTransform>();
    panelRect->SizeDelta = {300, 60};
    // Spreads the rows over 7 columns and 11 lines, so a position comes back only after 77 rows
    // and rows then lie on top of each other. Row 10 is at x = 3 * 40 - 120 = 0 and y = 10 * 50 -
    // 250 = 250.
    panelRect->AnchoredPosition = {static_cast<float>(row % 7) * 40 - 120, static_cast<float>(row % 11) * 50 - 250};
    panel->AddComponent<ui::CanvasGroup>();
    panel->AddComponent<ui::Image>();
    ++made;
    // Tests the total as well, so the count ends exactly at kWidgets even if it is changed to a
    // number that five does not divide.
    for (int k = 0; k < 4 && made < kWidgets; ++k, ++made) {
      engine::GameObject* w = app.CreateObject("W" + std::to_string(k), panel);
      auto* rect = w->AddComponent<ui::RectTransform>();
      rect->SizeDelta = {60, 60};
      // The centres are at -105, -35, 35 and 105, which leaves 10 units between neighbours 60
      // wide.
      rect->AnchoredPosition = {static_cast<float>(k) * 70 - 105, 0};
      // Rects takes the four children of each row but not the panel, 1,600 in all, while Images
      // takes only the first child, 400 in all.
      s.Rects.push_back(rect);
      switch (k) {
        case 0:
          s.Images.push_back(w->AddComponent<ui::Image>());
          break;
        case 1:
          w->AddComponent<ui::Text>()->Value = "<color=#ffcc00>100</color>";
          break;
        case 2:
          w->AddComponent<ui::Image>();
          w->AddComponent<ui::Button>();
          break;
        default:
          w->AddComponent<ui::Image>();
          w->AddComponent<ui::Toggle>();
          break;
      }
    }
  }
  // Tweens of three kinds, endless so that every frame runs all 200.
  for (int i = 0; i < kTweens; ++i) {
    // The kinds alternate: 67 fades, 67 moves and 66 pulses. Moves and pulses share the Rects
    // list, but their indices differ and stay below its size, so no rect is both moved and scaled.
    if (i % 3 == 0) {
      ui::Image* image = s.Images[static_cast<size_t>(i) % s.Images.size()];
      tween::To<float>(app, [image] { return image->GetColor().A; },
                       [image](float a) {
                         // Reads the colour back and replaces only the alpha, so the fade leaves
                         // the other channels as they are.
                         ui::Color c = image->GetColor();
                         c.A = a;
                         image->SetColor(c);
                       },
                       0.0f, 0.5)
          .SetTarget(image)
          .SetYoyoLoops(-1);
    } else if (i % 3 == 1) {
      ui::RectTransform* rect = s.Rects[static_cast<size_t>(i) % s.Rects.size()];
      tween::To<ui::Vector2>(app, [rect] { return rect->AnchoredPosition; },
                             [rect](ui::Vector2 v) { rect->AnchoredPosition = v; }, ui::Vector2{0, 40}, 0.35)
          .SetTarget(rect)
          .SetEase(tween::Ease::OutCubic)
          .SetYoyoLoops(-1);
    } else {
      engine::GameObject& o = s.Rects[static_cast<size_t>(i) % s.Rects.size()]->GetGameObject();
      tween::Scale(o, {0.7f, 0.7f, 0.7f}, 0.5).SetEase(tween::Ease::InCirc).SetYoyoLoops(-1);
    }
  }
  // Runs the first frame here, so that the start work of the new components is not measured.
  app.Step(1.0 / 60);  // the start phase
  return s;
}

void BM_UiFrame(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count; each
  // call gets a fresh tree with its tweens at the beginning.
  UiScene s = Build();
  for (auto _ : state) s.App->Step(1.0 / 60);
  // Reports the tweens still alive after the run. A value below 200 would mean that some ended and
  // the frames were lighter than intended.
  state.counters["tweens"] = tween::TweenManager::Of(*s.App).Count();
  benchmark::DoNotOptimize(s.Images.front()->GetColor());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

void BM_UiTap(benchmark::State& state) {
  UiScene s = Build();
  ui::EventSystem& events = ui::EventSystem::Of(*s.App);
  // No frame is stepped between taps, so the tweens stand still and the time is that of the tap
  // alone.
  for (auto _ : state) benchmark::DoNotOptimize(events.Tap({640, 360}));
}
BENCHMARK(BM_UiTap)->Unit(benchmark::kMicrosecond);

}  // namespace
