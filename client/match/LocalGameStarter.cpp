#include "LocalGameStarter.h"

#include <string>
#include <utility>

#include "FixedPoint.h"
#include "MatchConnection.h"
#include "MatchContent.h"
#include "MatchExit.h"
#include "MatchPlayer.h"
#include "MatchSetup.h"
#include "client/server/TableManager.h"
#include "client/server/UserData.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/simkit/KitSettings.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals {

simkit::Runner* LocalGameStarter::StartedRunner() const {
  for (const auto& runner : simkit::Runner::All())
    if (runner.get() == started) return runner.get();
  return nullptr;
}

void LocalGameStarter::OnEnable() {
  callbackId = simkit::Runner::AddGameStartedCallback([this](simkit::Runner& runner) { onGameStarted(runner); });
}

void LocalGameStarter::OnDisable() {
  if (callbackId) simkit::Runner::RemoveGameStartedCallback(*callbackId);
  callbackId.reset();
}

void LocalGameStarter::Start() {
  if (GetApp().Scenes().ActiveScene().Name().find("Tutorial") != std::string::npos) {
    isTutorial = true;
    GameStart_TutorialMode();
  } else if (UserData::IsExcerciseGame) {
    isTutorial = false;
    GameStart_SoloMode();
  }
}

void LocalGameStarter::GameStart_TutorialMode() {
  engine::Log::Info("GameStart_TutorialMode");
  startRun(TutorialConfig(engine::Random::Shared()));
}

void LocalGameStarter::GameStart_SoloMode() {
  engine::Log::Info("GameStart_SoloMode");
  startRun(ExerciseConfig(engine::Random::Shared(), MatchContent::Assets().get()));
}

Sim::RuntimeConfig LocalGameStarter::TutorialConfig(engine::Random& random) {
  Sim::RuntimeConfig config;
  config.Map.Id = static_cast<uint64_t>(MatchSetup::MapGuid(Sim::SpecPaths::MapTutorial));
  config.Seed = MatchSetup::DrawSeed(random);
  config.GameMode = Sim::GameMode::Tutorial;
  return config;
}

Sim::RuntimeConfig LocalGameStarter::ExerciseConfig(engine::Random& random, const simkit::AssetDB* assets) {
  const Sim::SpawnPositionSpec* spawns = MatchSetup::FindSpawns(assets, Sim::SpecPaths::Map1);
  const int32_t spawnCount = spawns ? static_cast<int32_t>(spawns->PlayerPositions.size()) : 0;
  const auto& names = TableManager::Instance().AINameTable.GetList();
  const MatchSetup::Bots bots = MatchSetup::DrawBots(kExerciseBots, spawnCount, names, random);
  Sim::RuntimeConfig config;
  config.Map.Id = static_cast<uint64_t>(MatchSetup::MapGuid(Sim::SpecPaths::Map1));
  config.Seed = MatchSetup::DrawSeed(random);
  config.AIName = bots.Names;
  config.GameMode = Sim::GameMode::Solo;
  config.RoomRankClass = 0;
  config.AICount = static_cast<int32_t>(bots.Names.size());
  for (size_t i = 0; i < bots.Names.size(); ++i) {
    config.AIPilotType.push_back(bots.Pilots[i]);
    config.AIRobotType.push_back(bots.Robots[i]);
    config.AIStartPosition.push_back(spawns->PlayerPositions[static_cast<size_t>(bots.SpawnIndexes[i])]);
  }
  return config;
}

Sim::RuntimePlayer LocalGameStarter::LocalPlayer(bool tutorial, engine::Random& random) {
  Sim::RuntimePlayer player;
  if (tutorial) {
    player.StartPosition = Sim::TutorialStartPosition();
  } else {
    const int32_t x = random.Range(kStartMin, kStartMax);
    const int32_t y = random.Range(kStartMin, kStartMax);
    player.StartPosition = FixedPoint::FromFloat(static_cast<float>(x), static_cast<float>(y));
  }
  if (!UserData::UserName || UserData::UserName->empty()) {
    player.RobotType = Sim::RobotType::Sharpshooter;
    player.RobotLevel = 1;
    player.PilotType = Sim::PilotType::Vampire;
    player.PilotLevel = 1;
  } else {
    MatchPlayer::ApplyAccount(player);
  }
  return player;
}

void LocalGameStarter::startRun(Sim::RuntimeConfig config) {
  // The match connection advances every runner each frame.
  MatchConnection::Instance();
  auto bytes = Sim::RuntimeConfig::ToByteArray(config);
  std::string error = bytes ? std::string() : bytes.Error();
  if (bytes) {
    simkit::RunnerStartParameters parameters;
    parameters.ClientId = kRunnerId;
    parameters.ConfigBytes = std::move(bytes).Value();
    parameters.Mode = simkit::SessionMode::Local;
    parameters.PlayerCount = 1;
    parameters.LocalPlayerCount = 1;
    parameters.RunnerId = kRunnerId;
    Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, MatchContent::Assets());
    startingNow = true;
    auto runner = simkit::Runner::StartGame(std::move(parameters), factory);
    startingNow = false;
    if (runner && runner.Value()->Stopped()) error = runner.Value()->StopReason();
    if (!runner) error = runner.Error();
  }
  if (!error.empty()) {
    engine::Log::Error("the offline match did not start: " + error);
    simkit::Runner::ShutdownAll();
    MatchExit::ShowConnectionLost();
  }
}

void LocalGameStarter::onGameStarted(simkit::Runner& runner) {
  // Only the run this component is starting: its callbacks run inside StartGame.
  if (!startingNow || runner.Id() != kRunnerId) return;
  started = &runner;
  auto bytes = Sim::RuntimePlayer::ToByteArray(LocalPlayer(isTutorial, engine::Random::Shared()));
  if (bytes) {
    runner.SendPlayerData(simkit::PlayerRef::FromSlot(0), std::move(bytes).Value());
  } else {
    engine::Log::Error("the local player's record does not encode: " + bytes.Error());
  }
}

}  // namespace Krothals
