// The match camera and the scene helpers for one client frame, in the exercise scene with the
// real content: the camera gliding after the followed player's view (prediction area included),
// its siege-mode check, 40 fading roofs, 20 signal lights whose trigger boxes two train cars pass,
// 100 billboards and 50 flip-books; against the same frame without them (argument 0). The run is
// held: the simulation's tick is not counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "client/match/Billboard.h"
#include "client/match/FixedPoint.h"
#include "client/match/IngameCamera.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchContent.h"
#include "client/match/MatchScenes.h"
#include "client/match/MaterialTextureSequencer.h"
#include "client/match/RoofSwitch.h"
#include "client/match/SignalLight.h"
#include "client/server/ClientStartup.h"
#include "client/server/TableResources.h"
#include "client/server/UnitData.h"
#include "client/server/UserData.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TriggerBox.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/simkit/Runner.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Player.h"

using namespace Krothals;

namespace {

struct Scene {
  std::unique_ptr<engine::App> App;
  simkit::Runner* Runner = nullptr;
  simkit::EntityRef Followed;
  std::vector<engine::GameObject*> Cars;
};

std::unique_ptr<Scene> Build(bool helpers) {
  auto s = std::make_unique<Scene>();
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  s->App = std::make_unique<engine::App>(std::move(config));
  engine::App& app = *s->App;
  auto content = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  if (!content) return nullptr;
  NetworkSettings settings;
  settings.Application = "krothals-bench";
  MatchContent::Set(content.Value(), settings);
  app.Facts().Language = engine::SystemLanguage::English;
  AddTableResources(app.Resources());
  SetUpClient(app);
  SetUpMatch(app);
  for (const char* name : {"Player", "NPC", "Item", "Projectile", "CurveProjectile", "SubObject", "Train", "Door"})
    app.Resources().AddTemplate(std::string("Prefabs/EntityViews/") + name, [](engine::GameObject&) {});
  UserData::UserName = "Bench";
  UnitData robot(Sim::RobotType::Sniper, 3, 40);
  UnitData pilot(Sim::PilotType::Frank, 2, 25);
  UserData::UnitDatas = {robot, pilot};
  UserData::SelectedRobotIndex = robot.Id;
  UserData::SelectedPilotIndex = pilot.Id;
  UserData::IsExcerciseGame = true;
  app.Scenes().LoadScene("Game");
  app.Step(1.0 / 60);
  MatchConnection::Instance()->SetEnabled(false);
  s->Runner = simkit::Runner::Default();
  if (!s->Runner) return nullptr;
  s->Runner->Update(200.0 / 60);
  auto& frame = static_cast<Sim::Frame&>(s->Runner->PredictedFrame());
  frame.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player& p) {
    if (p.PlayerRef == simkit::PlayerRef::FromSlot(0)) s->Followed = e;
  });
  app.Step(1.0 / 60);
  IngameController::Instance()->SetCurrentReference(s->Followed);

  if (!helpers) {
    // The baseline: the same scene without the camera and the helpers.
    IngameCamera::Instance()->SetEnabled(false);
    app.Step(1.0 / 60);
    return s;
  }
  auto texture = std::make_shared<engine::Sprite>(8, 8);
  for (int i = 0; i < 40; ++i) {
    engine::GameObject* roof = app.CreateObject("Roof");
    for (int k = 0; k < 3; ++k) {
      auto* r = app.CreateObject("Mesh", roof)->AddComponent<render::MeshRenderer>();
      r->SetMaterial(std::make_shared<render::Material>(nullptr, "Roof"));
    }
    auto* roofSwitch = roof->AddComponent<RoofSwitch>();
    roofSwitch->Index = i % 8;
    roofSwitch->HideObjects = {roof};
  }
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* post = app.CreateObject("SignalLight");
    post->SetPosition({static_cast<float>(i) * 10, 0, 0});
    post->AddComponent<engine::TriggerBox>()->Size = {4, 4, 4};
    auto* light = post->AddComponent<SignalLight>();
    light->Animator = post->AddComponent<render::Animator>();
    light->AudioSource = post->AddComponent<audio::AudioSource>();
  }
  for (const char* name : {"TrainHeadCollider", "TrainCarCollider"}) {
    engine::GameObject* car = app.CreateObject(name);
    car->AddComponent<engine::TriggerBox>()->Size = {2, 2, 6};
    s->Cars.push_back(car);
  }
  for (int i = 0; i < 100; ++i) app.CreateObject("Billboard")->AddComponent<Billboard>();
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* o = app.CreateObject("FlipBook");
    auto* r = o->AddComponent<render::MeshRenderer>();
    r->SetMaterial(std::make_shared<render::Material>(nullptr, "Fire"));
    auto* book = o->AddComponent<MaterialTextureSequencer>();
    book->Renderer = r;
    book->Textures = {texture, texture, texture, texture};
  }
  app.Step(1.0 / 60);
  return s;
}

void BM_CameraAndHelpersFrame(benchmark::State& state) {
  std::unique_ptr<Scene> s = Build(state.range(0) != 0);
  if (!s) {
    state.SkipWithError("no match");
    return;
  }
  auto& frame = static_cast<Sim::Frame&>(s->Runner->PredictedFrame());
  float x = 0;
  for (auto _ : state) {
    // The followed player and the train move a little every frame.
    x += 0.05f;
    if (x > 200) x = 0;
    frame.Get<simkit::Transform2D>(s->Followed).Position = FixedPoint::FromFloat(x * 0.1f, 5);
    if (!s->Cars.empty()) {
      s->Cars[0]->SetPosition({x, 0, 0});
      s->Cars[1]->SetPosition({x - 9, 0, 0});
    }
    s->App->Step(1.0 / 60);
  }
  benchmark::DoNotOptimize(IngameCamera::Instance()->GetGameObject().Position());
  s.reset();
  simkit::Runner::ShutdownAll();
}
// Argument 1: with the camera and the helpers; 0: the same frame without them.
BENCHMARK(BM_CameraAndHelpersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
