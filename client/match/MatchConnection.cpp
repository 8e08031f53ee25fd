#include "MatchConnection.h"

#include <algorithm>
#include <random>
#include <vector>
#include <utility>

#include "LocalGameStarter.h"
#include "MatchContent.h"
#include "MatchExit.h"
#include "MatchPlayer.h"
#include "RoomProtocol.h"
#include "RoomsClientFactory.h"
#include "client/server/AnalyticsManager.h"
#include "client/server/TableManager.h"
#include "client/server/UserData.h"
#include "client/server/Utilities.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/simkit/KitSettings.h"
#include "simulation/MatchRuns.h"

namespace Krothals {

namespace {

// A version-4 GUID in its text form, from the system's entropy source.
std::string NewGuid() {
  std::random_device entropy;
  uint8_t b[16];
  for (uint8_t& byte : b) byte = static_cast<uint8_t>(entropy());
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[b[i] >> 4];
    text += hex[b[i] & 15];
  }
  return text;
}

void LogAnalytics(std::string_view name) {
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) analytics->LogEvent(name);
}

}  // namespace

void MatchConnection::SessionCallbackBehaviour::OnEnable() {
  callbackId = simkit::Runner::AddGameStartedCallback([this](simkit::Runner& runner) {
    if (Target) Target->OnGameStart(runner);
  });
}

void MatchConnection::SessionCallbackBehaviour::OnDisable() {
  if (callbackId) simkit::Runner::RemoveGameStartedCallback(*callbackId);
  callbackId.reset();
}

void MatchConnection::BuildTemplate(engine::GameObject& root) { root.AddComponent<MatchConnection>(); }

void MatchConnection::Awake() {
  auto* callbacks = GetGameObject().AddComponent<SessionCallbackBehaviour>();
  callbacks->Target = this;
  callbackBehaviour = callbacks;
}

void MatchConnection::OnDestroy() {
  if (handler) handler->Cancel();
  core.reset();
  SuperObject::Behaviour<MatchConnection>::OnDestroy();
}

int32_t MatchConnection::CurrentPlayerCount() const {
  const rooms::Room* room = CurrentRoom();
  return room ? room->PlayerCount() : 0;
}

int32_t MatchConnection::CurrentMaxPlayerCount() const {
  const rooms::Room* room = CurrentRoom();
  return room ? room->MaxPlayers : 0;
}

int32_t MatchConnection::CurrentRemainTime() const {
  const rooms::Room* room = CurrentRoom();
  return room ? room->Properties.Get<int32_t>(RoomProtocol::RemainTick) / 1000 : 0;
}

void MatchConnection::Join(std::function<void(bool)> callback) {
  if (handler) handler->Cancel();
  // The previous client goes, and its room with it.
  if (core) core->Cancel();
  core.reset();
  const Sim::RankClass rankClass = Utilities::GetRankClass();
  maxAICount = MatchConnectionCore::MaxAICountOf(rankClass);
  MatchConnectionCore::Tables tables;
  tables.Assets = MatchContent::Assets();
  tables.BotNames = TableManager::Instance().AINameTable.GetList();
  core = std::make_unique<MatchConnectionCore>(RoomsClientFactory::Create(), GetApp().Time().Clock(),
                                               engine::Random::Shared(), rankClass, std::move(tables),
                                               MatchContent::Networking().Connect());
  core->OnRoomPlayerCount = [](int32_t players) {
    if (AnalyticsManager* analytics = AnalyticsManager::Instance()) analytics->LogEvent("room_player_count", "count", players);
  };
  roomStarted = false;
  lostShown = false;
  gameStartTrackingComplete = false;
  handler = TransparentLoading::Process(false, processJoin(this, std::move(callback)));
}

void MatchConnection::Cancel() {
  if (handler) handler->Cancel();
  if (core) core->Cancel();
}

engine::Routine MatchConnection::processJoin(engine::Ref<MatchConnection> self, std::function<void(bool)> callback) {
  MatchConnectionCore::Outcome outcome = MatchConnectionCore::Outcome::Waiting;
  std::string shown;
  bool connectEnded = false;
  while (true) {
    if (!self || !self->core) co_return;
    MatchConnectionCore& core = *self->core;
    outcome = core.Step();
    if (core.ConnectStepEnded() && !connectEnded) {
      connectEnded = true;
      if (outcome != MatchConnectionCore::Outcome::Fallback) UserData::IsExcerciseGame = false;
    }
    if (outcome != MatchConnectionCore::Outcome::Waiting) break;
    if (core.Status() != shown) {
      shown = core.Status();
      co_yield shown;
    }
    co_await engine::WaitNextFrame();
  }
  engine::App& app = self->GetApp();
  switch (outcome) {
    case MatchConnectionCore::Outcome::Fallback:
      UserData::IsExcerciseGame = true;
      co_await app.Scenes().LoadSceneAsync(kLoadingScene, engine::LoadSceneMode::Single);
      co_return;
    case MatchConnectionCore::Outcome::Failed:
      engine::Log::Info("the match join ended: " + self->core->FailReason());
      if (callback) callback(false);
      co_return;
    case MatchConnectionCore::Outcome::Started:
    case MatchConnectionCore::Outcome::Waiting:
      break;
  }
  self->roomStarted = true;
  self->tipTime = kTipSeconds;
  if (callback) callback(true);
  co_await app.Scenes().LoadSceneAsync(kLoadingScene, engine::LoadSceneMode::Single);
  if (!self) co_return;
  self->StartRoutine(tipTimer(self));
  co_yield "Loading...";
  co_await engine::WaitNextFrame();
  if (!self || !self->core) co_return;
  const std::string scene = self->core->StartedRoom().Get<std::string>(RoomProtocol::Map);
  co_await app.Scenes().LoadSceneAsync(scene, engine::LoadSceneMode::Additive);
  // The loading scene stays at least its tip time. A plain loop rather than a WaitUntil: a
  // condition capturing this Ref, awaited here, released the manager's life count once too often.
  while (self && self->tipTime > 0) co_await engine::WaitNextFrame();
  if (!self || !self->core) co_return;
  if (engine::Scene* map = app.Scenes().GetSceneByName(scene)) app.Scenes().SetActiveScene(*map);
  self->startRun();
}

engine::Routine MatchConnection::tipTimer(engine::Ref<MatchConnection> self) {
  while (self && self->tipTime > 0) {
    self->tipTime -= self->GetApp().Time().DeltaTime();
    co_await engine::WaitNextFrame();
  }
}

void MatchConnection::startRun() {
  Sim::MatchFactory factory(simkit::KitSettings::Default(), {}, MatchContent::Assets());
  startingRun = true;
  auto runner = core->StartRun(factory, NewGuid());
  startingRun = false;
  std::string error = runner ? std::string() : runner.Error();
  if (runner && runner.Value()->Stopped()) error = runner.Value()->StopReason();
  if (!error.empty()) {
    engine::Log::Error("the online match did not start: " + error);
    connectionLost();
  }
}

void MatchConnection::connectionLost() {
  if (lostShown) return;
  lostShown = true;
  engine::Ref<MatchConnection> self(this);
  MatchExit::ShowConnectionLost([self] {
    if (self && self->core) self->core->Cancel();
  });
}

void MatchConnection::OnGameStart(simkit::Runner& game) {
  if (game.Id() == LocalGameStarter::kRunnerId || !startingRun || !core) return;
  for (int32_t slot : game.LocalSlots()) {
    Sim::RuntimePlayer player;
    MatchPlayer::ApplyAccount(player);
    player.StartPosition = core->LocalStartPosition();
    auto bytes = Sim::RuntimePlayer::ToByteArray(player);
    if (!bytes) {
      engine::Log::Error("the local player's record does not encode: " + bytes.Error());
      continue;
    }
    game.SendPlayerData(simkit::PlayerRef::FromSlot(slot), std::move(bytes).Value());
  }
  if (!gameStartTrackingComplete) {
    gameStartTrackingComplete = true;
    LogAnalytics("game_start");
  }
  StartRoutine(unloadLoading(this));
}

engine::Routine MatchConnection::unloadLoading(engine::Ref<MatchConnection> self) {
  if (!self) co_return;
  engine::App& app = self->GetApp();
  if (app.Scenes().GetSceneByName(kLoadingScene)) co_await app.Scenes().UnloadSceneAsync(kLoadingScene);
}

void MatchConnection::Update() {
  if (core) core->Service();
  const double dt = GetApp().Time().UnscaledDeltaTime();
  // A copy: what a runner delivers may shut runners down.
  std::vector<simkit::Runner*> runners;
  for (const auto& runner : simkit::Runner::All()) runners.push_back(runner.get());
  for (simkit::Runner* runner : runners) {
    const auto& live = simkit::Runner::All();
    if (std::any_of(live.begin(), live.end(), [runner](const auto& r) { return r.get() == runner; })) runner->Update(dt);
  }
  if (roomStarted && core && core->ConnectionLost()) connectionLost();
}

}  // namespace Krothals
