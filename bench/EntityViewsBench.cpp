// One client frame of the match views, the HUD and the camera over a 22-character exercise run:
// the players' and NPCs' views (opacity, flash, sinking, markers, presentations), the overhead
// bars and the rest of the match scene's behaviours, and the match camera gliding after the viewed
// player, who moves a little every frame (argument 1; argument 0 switches the camera off), one
// App::Step each. The simulation's tick is left out (the run is held). Goal: within 1 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/match/Character.h"
#include "client/match/FixedPoint.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchContent.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/TableResources.h"
#include "client/server/UnitData.h"
#include "client/server/UserData.h"
#include "platform/engine/App.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Runner.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"

namespace {

constexpr int kCharacters = 22;

void BM_MatchViewsFrame(benchmark::State& state) {
  engine::LogCapture quiet;  // the exercise run has no server to report to
  auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  if (!loaded) {
    state.SkipWithError(loaded.Error().c_str());
    return;
  }
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  engine::App app(std::move(config));
  Krothals::AddTableResources(app.Resources());
  Krothals::SetUpClient(app);
  Krothals::SetUpMatch(app);
  Krothals::NetworkSettings settings;
  settings.Application = "krothals-bench";
  Krothals::MatchContent::Set(loaded.Value(), settings);
  Krothals::UserData::UserName = "Bench";
  Krothals::UnitData robot(Sim::RobotType::Marine, 3, 40);
  Krothals::UnitData pilot(Sim::PilotType::Frank, 2, 25);
  Krothals::UserData::UnitDatas = {robot, pilot};
  Krothals::UserData::SelectedRobotIndex = robot.Id;
  Krothals::UserData::SelectedPilotIndex = pilot.Id;
  Krothals::UserData::IsExcerciseGame = true;

  app.Scenes().LoadScene("Game");
  app.Step(1.0 / 60);
  Krothals::MatchConnection::Instance()->SetEnabled(false);  // the run is held: no tick counted
  simkit::Runner* runner = simkit::Runner::Default();
  if (!runner) {
    state.SkipWithError("no run");
    return;
  }
  runner->Update(200.0 / 60);
  auto& verified = static_cast<Sim::Frame&>(runner->VerifiedFrame());
  auto& predicted = static_cast<Sim::Frame&>(runner->PredictedFrame());
  // Up to 22 characters: the run's players and NPCs, and more players where they fall short (the
  // frame holds up to 22 players, and fewer NPCs than that).
  int characters = 0;
  verified.ForEach<Sim::Character>([&](simkit::EntityRef, Sim::Character&) { ++characters; });
  for (; characters < kCharacters; ++characters) {
    for (Sim::Frame* frame : {&verified, &predicted}) {
      if (frame == &predicted && &predicted == &verified) break;
      const simkit::EntityRef e = simkit::CreateEntity(*frame, "Resources/DB/Player|EntityPrototype");
      Sim::Player& player = frame->Get<Sim::Player>(e);
      player.RobotType = characters % 2 ? Sim::RobotType::Sniper : Sim::RobotType::Marine;
      player.PilotType = characters % 2 ? Sim::PilotType::Medusa : Sim::PilotType::Frank;
      player.RobotSkin = 0;
      player.PilotSkin = 0;
    }
  }
  // Everyone walks through water, half of them in a bush: the opacity, sinking and walking paths.
  int index = 0;
  for (Sim::Frame* frame : {&verified, &predicted}) {
    index = 0;
    frame->ForEach<Sim::Character>([&](simkit::EntityRef e, Sim::Character& c) {
      c.InWater = true;
      c.BushIndex = static_cast<int16_t>(index++ % 2);
      if (auto* body = frame->TryGet<simkit::PhysicsBody2D>(e)) body->Velocity = simkit::FPVector2{simkit::FP::FromInt(1), {}};
    });
  }
  const bool camera = state.range(0) != 0;
  if (!camera)
    if (engine::GameObject* rig = app.FindObject("IngameCamera")) rig->SetActive(false);
  for (int i = 0; i < 10; ++i) app.Step(1.0 / 60);
  Krothals::IngameController* controller = Krothals::IngameController::Instance();
  const int32_t views = controller && controller->EntityViewUpdater ? controller->EntityViewUpdater->ViewCount() : 0;
  const simkit::EntityRef followed = controller ? controller->CurrentReference() : simkit::EntityRef{};
  if (followed.IsNone() || !predicted.Has<simkit::Transform2D>(followed)) {
    state.SkipWithError("no viewed player");
    return;
  }
  const simkit::FPVector2 start = predicted.Get<simkit::Transform2D>(followed).Position;

  const size_t logged = quiet.Messages().size();
  float x = 0;
  for (auto _ : state) {
    // The viewed player walks 3 a second back and forth over 6, for the camera to glide after.
    x = x >= 6 ? 0 : x + 0.05f;
    for (Sim::Frame* frame : {&verified, &predicted})
      frame->Get<simkit::Transform2D>(followed).Position = start + Krothals::FixedPoint::FromFloat(x, 0);
    app.Step(1.0 / 60);
  }
  // Nothing the frames do should log.
  state.counters["logged_per_frame"] =
      static_cast<double>(quiet.Messages().size() - logged) / static_cast<double>(state.iterations());
  state.counters["characters"] = characters;
  state.counters["views"] = views;
  Krothals::UserData::Reset();
  Krothals::MatchContent::Reset();
  simkit::Runner::ShutdownAll();
}
// Argument 1: the views, the HUD and the camera; 0: the same frame without the camera.
BENCHMARK(BM_MatchViewsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
