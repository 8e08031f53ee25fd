// One App::Step with 5,000 active behaviours, each with a trivial Update, and 1,000 routines, each
// waiting for the next frame in a loop. Goal: at most 1 ms a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/App.h"

namespace {

class Counter : public engine::Behaviour {
 public:
  int64_t Frames = 0;

 protected:
  void Update() override { ++Frames; }
};

class Host : public engine::Behaviour {};

engine::Routine EveryFrame(int64_t& resumes) {
  for (;;) {
    ++resumes;
    co_await engine::WaitNextFrame();
  }
}

void BM_EngineStep(benchmark::State& state) {
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  engine::App app(std::move(config));
  const int behaviours = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  Counter* first = nullptr;
  for (int i = 0; i < behaviours; ++i) {
    engine::GameObject* o = app.CreateObject("Unit");
    Counter* c = o->AddComponent<Counter>();
    if (!first) first = c;
  }
  int64_t resumes = 0;
  auto* host = app.CreateObject("Routines")->AddComponent<Host>();
  for (int i = 0; i < routines; ++i) host->StartRoutine(EveryFrame(resumes));
  app.Step(1.0 / 60);  // the start phase
  for (auto _ : state) {
    app.Step(1.0 / 60);
  }
  benchmark::DoNotOptimize(first->Frames);
  benchmark::DoNotOptimize(resumes);
  state.counters["routine_resumes_per_frame"] =
      benchmark::Counter(static_cast<double>(resumes - routines - routines) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EngineStep)->Args({5000, 1000})->Args({0, 1000})->Args({5000, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
