// Frames of the shared widgets and sound: 200 gauges counting up at once, and a combat-like burst
// of 20 pooled world one-shots plus 5 interface effects per frame, one App::Step each. The pool
// makes no objects once warm. Goal: each frame well under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "client/shell/CommonGaugeBar.h"
#include "client/shell/SoundManager.h"
#include "client/shell/SoundObject.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::unique_ptr<engine::App> MakeApp() {
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  auto app = std::make_unique<engine::App>(std::move(config));
  Krothals::AddSystemTemplates(app->Resources());
  return app;
}

void BM_GaugeCountUpFrame(benchmark::State& state) {
  auto app = MakeApp();
  engine::GameObject* canvas = app->CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  std::vector<Krothals::CommonGaugeBar*> bars;
  for (int i = 0; i < 200; ++i) {
    engine::GameObject* o = app->CreateObject("Gauge", canvas);
    auto* bar = o->AddComponent<Krothals::CommonGaugeBar>();
    bar->GaugeText = o->AddComponent<ui::Text>();
    bar->Gauge = app->CreateObject("Fill", o)->AddComponent<ui::Image>();
    bar->SubText = app->CreateObject("Sub", o)->AddComponent<ui::Text>();
    bars.push_back(bar);
  }
  app->Step(kFrame);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 50 == 0) {
      for (auto* bar : bars) bar->SetData(30, 100, 1, 20);  // restarts every count-up
    }
    app->Step(kFrame);
  }
}
BENCHMARK(BM_GaugeCountUpFrame)->Unit(benchmark::kMicrosecond);

void BM_SoundBurstFrame(benchmark::State& state) {
  auto app = MakeApp();
  Krothals::SoundManager* manager = Krothals::SoundManager::Instance();
  auto shot = std::make_shared<engine::AudioClip>(0.2);
  auto click = std::make_shared<engine::AudioClip>(0.1);
  app->Step(kFrame);
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) Krothals::SoundObject::PlaySoundAtPosition(shot, {static_cast<float>(i), 0, 0});
    for (int i = 0; i < 5; ++i) manager->PlayEffect(click);
    app->Step(kFrame);
  }
}
BENCHMARK(BM_SoundBurstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
