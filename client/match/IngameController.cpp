#include "IngameController.h"

#include <algorithm>
#include <string>

#include "DamageText.h"
#include "MatchConnection.h"
#include "MatchExit.h"
#include "client/server/JsonStructs.h"
#include "client/server/LanguageManager.h"
#include "client/server/NetworkManager.h"
#include "client/server/UserData.h"
#include "client/shell/Extensions.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/PopupManager.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/simkit/Transform2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/views/EventSubscription.h"
#include "simulation/content/EnumNames.h"
#include "simulation/model/Character.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Train.h"

namespace Krothals {

namespace {

using Key = std::pair<int32_t, int32_t>;
Key KeyOf(simkit::EntityRef e) { return {e.Index, e.Version}; }

template <class E>
std::string NameOf(E value) {
  for (const auto& m : Sim::Content::EnumMembers<E>()) {
    if (m.Value == value) return std::string(m.Name);
  }
  return std::to_string(static_cast<int32_t>(value));
}

std::string UnitIcon(std::string name) { return "Sprites/UnitIcon/" + name; }

std::string Text(std::string_view key) { return LanguageManager::Instance().Get(key); }

std::optional<std::string> AIName(const Sim::Frame& frame, int32_t botIndex) {
  const auto& names = frame.RuntimeConfig().AIName;
  if (botIndex < 0 || static_cast<size_t>(botIndex) >= names.size()) return std::nullopt;
  return names[static_cast<size_t>(botIndex)];
}

// The characters of every player, humans and bots, that are not dead, in component order.
std::vector<simkit::EntityRef> AliveList(Sim::Frame& frame) {
  std::vector<simkit::EntityRef> alive;
  frame.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player&) {
    const auto* c = frame.TryGet<Sim::Character>(e);
    if (c && !c->IsDead) alive.push_back(e);
  });
  return alive;
}

}  // namespace

void IngameController::Awake() {
  SceneInstanceBehaviour<IngameController>::Awake();
  EntityViewUpdater = GetComponent<views::EntityViewUpdater>();
  // A match starts without the quests of the one before (an exercise game, or an answer without
  // "updated_quests", shows none).
  UserData::UpdatedQuestList.clear();
}

void IngameController::Start() {
  if (simkit::Runner* runner = simkit::Runner::Default()) subscribe(*runner, false);
  gameStarted = simkit::Runner::AddGameStartedCallback([self = engine::Ref<IngameController>(this)](simkit::Runner& r) {
    if (self) self->subscribe(r, true);
  });
  InitializeRawEvent();
}

void IngameController::OnDestroy() {
  unsubscribe();
  if (gameStarted) simkit::Runner::RemoveGameStartedCallback(*gameStarted);
  gameStarted.reset();
  FinalizeRawEvent();
  SceneInstanceBehaviour<IngameController>::OnDestroy();
}

void IngameController::subscribe(simkit::Runner& runner, bool started) {
  if (!started && subscribedRunner == &runner) return;
  if (subscribedRunner != &runner) {
    unsubscribe();
  } else {
    // A runner just started where an old one lay: the old one, and its subscriptions, are gone.
    subscriptions.clear();
  }
  subscribedRunner = &runner;
  simkit::EventDispatcher& events = runner.Events();
  using views::Delivery;
  subscriptions.push_back(views::Subscribe<Sim::EventCharacterDamaged>(
      events, *this, [this](const auto& e) { OnCharacterDamaged(e); }, Delivery::Always));
  subscriptions.push_back(views::Subscribe<Sim::EventCharacterHealed>(
      events, *this, [this](const auto& e) { OnCharacterHealed(e); }, Delivery::Always));
  subscriptions.push_back(views::Subscribe<Sim::EventCharacterDestroyEvent>(
      events, *this, [this](const auto& e) { OnCharacterDestroy(e); }, Delivery::Always));
  subscriptions.push_back(views::Subscribe<Sim::EventPlayerDestroyEvent>(
      events, *this, [this](const auto& e) { OnPlayerDestroy(e); }, Delivery::Always));
}

void IngameController::unsubscribe() {
  // A runner that was shut down took its dispatcher with it.
  const auto& all = simkit::Runner::All();
  const bool live = std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.get() == subscribedRunner; });
  if (live) {
    for (auto id : subscriptions) subscribedRunner->Events().Unsubscribe(id);
  }
  subscriptions.clear();
  subscribedRunner = nullptr;
}

simkit::Runner* IngameController::runner() const {
  simkit::Runner* r = simkit::Runner::Default();
  return r && !r->Stopped() ? r : nullptr;
}

// ---- references and states

void IngameController::SetCurrentReference(simkit::EntityRef value) {
  if (value == currentReference) return;
  currentReference = value;
  OnCurrentReferenceChanged.Invoke(value);
}

void IngameController::SetCurrentUIState(UIState value) { setState(value); }

void IngameController::setState(UIState value) {
  if (value == currentUIState) return;
  currentUIState = value;
  currentUIStateTime = 0;
  OnIngameUIStateChanged.Invoke(value);
}

void IngameController::LateUpdate() {
  simkit::Runner* r = runner();
  if (views::EntityViewUpdater* updater = EntityViewUpdater.Get()) {
    if (r) {
      updater->Refresh(r);
    } else if (updater->PredictedFrame()) {
      updater->Reset();  // the runner is gone: its frames with it
    }
  }

  currentUIStateTime += GetApp().Time().UnscaledDeltaTime();
  if (currentUIState == UIState::WaitingResult && currentUIStateTime >= kWaitSeconds) {
    setState(UIState::Result);
  } else if (currentUIState == UIState::WaitingReward && currentUIStateTime >= kWaitSeconds) {
    setState(UIState::Reward);
  }
  if (currentUIState == UIState::Spectating && !reservedNextReferences.empty()) {
    const simkit::EntityRef next = reservedNextReferences.back();
    reservedNextReferences.clear();
    SetCurrentReference(next);
  }
  if (r) {
    auto& predicted = static_cast<Sim::Frame&>(r->PredictedFrame());
    if (predicted.RuntimeConfig().GameMode != Sim::GameMode::Tutorial) UpdateDangerZone(predicted);
    UpdateItem(predicted);
  }
}

// ---- damage and heal numbers

void IngameController::OnCharacterDamaged(const Sim::EventCharacterDamaged& e) {
  if (currentReference.IsNone() || (e.Target != currentReference && e.Source != currentReference)) return;
  simkit::Runner* r = runner();
  if (!r) return;
  const auto type = e.Target == currentReference ? DamageText::Type::HurtDamage : DamageText::Type::HitDamage;
  showDamageText(static_cast<Sim::Frame&>(r->PredictedFrame()), e.Target, e.Value, static_cast<int32_t>(type));
}

void IngameController::OnCharacterHealed(const Sim::EventCharacterHealed& e) {
  if (currentReference.IsNone() || e.Target != currentReference) return;
  simkit::Runner* r = runner();
  if (!r) return;
  showDamageText(static_cast<Sim::Frame&>(r->PredictedFrame()), e.Target, e.Value,
                 static_cast<int32_t>(DamageText::Type::Healed));
}

void IngameController::showDamageText(Sim::Frame& frame, simkit::EntityRef target, int32_t value, int32_t type) {
  InstanceManager* pool = InstanceManager::Instance();
  if (!pool) return;
  DamageText* text = pool->GetFromResources<DamageText>(*PathAttribute<DamageText>::GetPath());
  if (!text) return;
  engine::GameObject& object = text->GetGameObject();
  if (engine::GameObject* root = ThreeDUIRootTransform.Get()) object.SetParent(root, false);
  const auto* transform = frame.TryGet<simkit::Transform2D>(target);
  auto* rect = object.GetComponent<ui::RectTransform>();
  const ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  if (transform && rect && canvas && render::Camera::Main(GetApp())) {
    const engine::Vector3 world{transform->Position.X.AsFloat(), 0, transform->Position.Y.AsFloat() + kDamageTextHeight};
    rect->SetLocalPosition(EngineUIExtensions::GetLocalPositionFromWorldPosition(*canvas, world));
  }
  text->SetText(value, static_cast<DamageText::Type>(type));
}

// ---- kill feed

KillLog::Item IngameController::BuildKillLogItem(Sim::Frame& frame, simkit::EntityRef entity, bool killer) {
  if (entity.IsNone()) {
    if (!killer) return {};
    return {"Sprites/Icon/DangerZone", std::nullopt, Text("DangerZone")};
  }
  if (const auto* player = frame.TryGet<Sim::Player>(entity)) {
    if (auto record = frame.GetPlayerData(player->PlayerRef)) {
      return {UnitIcon(NameOf(record->RobotType)), UnitIcon(NameOf(record->PilotType)), record->Name.value_or("")};
    }
    return {UnitIcon(NameOf(player->RobotType)), UnitIcon(NameOf(player->PilotType)),
            AIName(frame, player->BotData.BotIndex).value_or("")};
  }
  if (const auto* npc = frame.TryGet<Sim::NPC>(entity)) {
    if (npc->Type == Sim::NPCType::BossNPC) return {"Sprites/Icon/NPCBoss", std::nullopt, Text("NPCBoss")};
    return {"Sprites/Icon/NPC", std::nullopt, Text("NPC")};
  }
  if (killer && frame.Has<Sim::Train>(entity)) return {"Sprites/Icon/Train", std::nullopt, Text("Train")};
  return {};
}

void IngameController::OnCharacterDestroy(const Sim::EventCharacterDestroyEvent& e) {
  simkit::Runner* r = runner();
  if (!r) return;
  auto& predicted = static_cast<Sim::Frame&>(r->PredictedFrame());
  KillLog* log = KillLog::Instance();
  if (!log) return;
  log->Add(BuildKillLogItem(predicted, e.Source, true), BuildKillLogItem(predicted, e.Target, false));
}

// ---- deaths of players: results, states, the watch target

void IngameController::buildResult(Sim::Frame& frame, simkit::EntityRef entity) {
  ResultData = {};
  const auto* player = frame.TryGet<Sim::Player>(entity);
  const auto* character = frame.TryGet<Sim::Character>(entity);
  if (player) {
    ResultData.rank = player->Rank;
    ResultData.killCount = player->KillCount;
    ResultData.totalDamage = player->TotalDamage;
    ResultData.usedHealkitCount = player->UsedHealKitCount;
    ResultData.localRuntimePlayer = frame.GetPlayerData(player->PlayerRef).value_or(Sim::RuntimePlayer{});
  }
  if (character) {
    ResultData.pilotPowerLevel = character->PilotPowerLevel;
    ResultData.robotPowerLevel = character->RobotPowerLevel;
    ResultData.shieldLevel = character->ShieldLevel;
  }
}

void IngameController::fillAttacker(Sim::Frame& frame, simkit::EntityRef source) {
  using Type = IngameResultData::AttackerEntityType;
  if (const auto* player = frame.TryGet<Sim::Player>(source)) {
    ResultData.attackerEntityType = Type::Player;
    if (auto record = frame.GetPlayerData(player->PlayerRef)) {
      ResultData.attackerRuntimePlayer = std::move(record);
      return;
    }
    // A bot: a record made up from its component, its trophies near the local player's own.
    Sim::RuntimePlayer bot;
    bot.Name = AIName(frame, player->BotData.BotIndex).value_or("");
    bot.PilotType = player->PilotType;
    bot.PilotLevel = player->PilotLevel;
    bot.PilotSkin = player->PilotSkin;
    bot.RobotType = player->RobotType;
    bot.RobotLevel = player->RobotLevel;
    bot.RobotSkin = player->RobotSkin;
    engine::Random& random = GetApp().Random();
    const UnitData* pilot = UserData::GetSelectedUnit(UnitType::Pilot);
    const UnitData* robot = UserData::GetSelectedUnit(UnitType::Robot);
    bot.PilotTrophy = std::max(0, (pilot ? pilot->Trophy : 0) + random.Range(-50, 50));
    bot.RobotTrophy = std::max(0, (robot ? robot->Trophy : 0) + random.Range(-50, 50));
    ResultData.attackerRuntimePlayer = std::move(bot);
    return;
  }
  if (frame.Has<Sim::Train>(source)) {
    ResultData.attackerEntityType = Type::Train;
    return;
  }
  const auto* npc = frame.TryGet<Sim::NPC>(source);
  const auto* character = frame.TryGet<Sim::Character>(source);
  if (!npc || !character) {
    ResultData.attackerEntityType = Type::DangerZone;
    return;
  }
  ResultData.attackerEntityType = npc->Type == Sim::NPCType::BossNPC ? Type::NPCBoss : Type::NPC;
  ResultData.npcType = npc->Type;
  switch (npc->Type) {
    case Sim::NPCType::RobotPowerNPC:
      ResultData.npcItemLevel = character->RobotPowerLevel;
      break;
    case Sim::NPCType::PilotPowerNPC:
      ResultData.npcItemLevel = character->PilotPowerLevel;
      break;
    case Sim::NPCType::BossNPC:
      ResultData.npcItemLevel = 4;
      break;
    case Sim::NPCType::ShieldNPC:
      ResultData.npcItemLevel = 0;
      break;
  }
}

void IngameController::OnPlayerDestroy(const Sim::EventPlayerDestroyEvent& e) {
  simkit::Runner* r = runner();
  if (!r) return;
  auto& frame = static_cast<Sim::Frame&>(r->VerifiedFrame());
  const std::vector<simkit::EntityRef> alive = AliveList(frame);
  auto isLocal = [&](simkit::EntityRef entity) {
    const auto* p = frame.TryGet<Sim::Player>(entity);
    return p && p->PlayerRef.IsValid() && r->IsLocalSlot(p->PlayerRef.Slot());
  };

  if (currentUIState == UIState::Spectating && alive.size() == 1) setState(UIState::WaitingReward);
  if (currentUIState == UIState::Playing) {
    if (isLocal(e.Target)) {
      buildResult(frame, e.Target);
      fillAttacker(frame, e.Source);
      if (!UserData::IsExcerciseGame) startFinishRecord();
      setState(UIState::WaitingResult);
    } else if (alive.size() == 1 && isLocal(alive[0])) {
      // The local player is the last one standing.
      buildResult(frame, alive[0]);
      if (!UserData::IsExcerciseGame) startFinishRecord();
      setState(UIState::WaitingReward);
    }
  }

  const simkit::EntityRef watched = reservedNextReferences.empty() ? currentReference : reservedNextReferences.back();
  if (e.Target == watched) {
    simkit::EntityRef next;
    if (!e.Source.IsNone() && std::find(alive.begin(), alive.end(), e.Source) != alive.end()) {
      next = e.Source;
    } else if (!alive.empty()) {
      next = alive[static_cast<size_t>(GetApp().Random().Range(0, static_cast<int32_t>(alive.size())))];
    }
    reservedNextReferences.push_back(next);
  }
}

// ---- the finish request

void IngameController::startFinishRecord() {
  NetworkManager::Instance();  // the queue's routine first, so that its answers come in call order
  TransparentLoading::Process(false, GameFinishRecord(this));
}

engine::Routine IngameController::GameFinishRecord(IngameController* controller) {
  engine::Ref<IngameController> self(controller);
  const IngameResultData result = controller->ResultData;
  NetworkManager* network = NetworkManager::Instance();
  if (!network) {
    engine::Log::Error("IngameController: no request queue for /ingameFinish");
    co_return;
  }
  JsonStructs::RequestIngameFinish request;
  request.play_token = UserData::PlayToken;
  request.rank = result.rank;
  request.kill_count = result.killCount;
  request.total_damage = result.totalDamage;
  request.used_healkit_count = result.usedHealkitCount;
  request.pilot_power_level = result.pilotPowerLevel;
  request.robot_power_level = result.robotPowerLevel;
  request.shield_level = result.shieldLevel;
  auto handler = network->Request<JsonStructs::RequestIngameFinish, JsonStructs::ResponseIngameFinish>(request);
  co_await handler;
  if (handler->Result() != JsonStructs::Result::Success || !handler->Response()) co_return;
  UserData::ApplyIngameFinish(*handler->Response(), result);
  // Reward panels already showing read the account again.
  if (self && self->currentUIState == UIState::Reward) self->OnFinishRecorded.Invoke();
}

// ---- per-frame steps

void IngameController::UpdateDangerZone(Sim::Frame& frame) {
  engine::App& app = GetApp();
  const Sim::_globals_& g = *frame.Global();
  render::Shader::SetGlobalInt(app, "_DangerZoneEnabled", 1);
  render::Shader::SetGlobalVector(app, "_DangerZoneCenter",
                                  {g.DangerZoneCenter.X.AsFloat(), 0, g.DangerZoneCenter.Y.AsFloat(), 0});
  render::Shader::SetGlobalFloat(app, "_DangerZoneRadius", g.DangerZoneRadius.AsFloat());
}

void IngameController::UpdateItem(Sim::Frame& frame) {
  std::vector<Key> left;
  for (const auto& [key, state] : rootingStates) left.push_back(key);
  const auto* player = frame.TryGet<Sim::Player>(currentReference);
  views::EntityViewUpdater* updater = EntityViewUpdater.Get();
  if (player && frame.Has<Sim::Character>(currentReference) && updater) {
    for (const Sim::ItemRootData& entry : player->ItemRootDatas()) {
      views::EntityView* view = updater->GetView(entry.EntityRef);
      const auto* item = frame.TryGet<Sim::Item>(entry.EntityRef);
      if (!view || !item) continue;
      RootingState& state = rootingStates[KeyOf(entry.EntityRef)];
      if (!state.RootingGauge) {
        if (InstanceManager* pool = InstanceManager::Instance())
          pool->GetFromResources(state.RootingGauge, *PathAttribute<Krothals::RootingGauge>::GetPath());
      }
      if (Krothals::RootingGauge* gauge = state.RootingGauge.Get()) {
        gauge->GetGameObject().SetPosition(view->GetGameObject().Position());
        gauge->FillAmount = (entry.Time / item->RootingDuration).AsFloat();
      }
      std::erase(left, KeyOf(entry.EntityRef));
    }
  }
  for (const Key& key : left) {
    auto it = rootingStates.find(key);
    if (InstanceManager* pool = InstanceManager::Instance()) pool->Return(it->second.RootingGauge);
    rootingStates.erase(it);
  }
}

// ---- raw room events

rooms::Client* IngameController::realtimeClient() {
  MatchConnection* connection = MatchConnection::Instance();
  return connection ? connection->RealtimeClient() : nullptr;
}

void IngameController::SendRawEvent(uint8_t eventId, rooms::Value data) {
  if (rooms::Client* client = realtimeClient()) client->RaiseEvent(eventId, data);
}

void IngameController::InitializeRawEvent() {
  FinalizeRawEvent();
  MatchConnection* connection = MatchConnection::Instance();
  rawEventClient = connection ? connection->RealtimeClient() : nullptr;
  if (!rawEventClient) return;
  rawEventConnection = connection;
  rawEventClient->AddListener(*this);
}

void IngameController::FinalizeRawEvent() {
  // Only a client the connection still holds is alive; the connection is not built again here.
  MatchConnection* connection = rawEventConnection.Get();
  if (rawEventClient && connection && connection->RealtimeClient() == rawEventClient) rawEventClient->RemoveListener(*this);
  rawEventClient = nullptr;
  rawEventConnection.Reset();
}

void IngameController::RealtimeClient_EventReceived(const rooms::RoomEvent& event) {
  if (event.Code != RawEventSendEmoticon) return;
  OnRawEventReceived.Invoke(event.Code, event.SenderActorNumber, event.Payload);
}

// ---- sent to the background

void IngameController::OnApplicationPause(bool paused) {
  if (!paused || IsPausePopupOpen() || MatchExit::IsShowing()) return;
  PopupManager* popups = PopupManager::Instance();
  if (!popups) return;
  CommonPopup* popup = popups->ShowCommonPopup(Text("TextConnectError"), Text("TextConnectErrorDesc"), std::nullopt,
                                               [] { leaveMatch(); });
  pausePopup = popup;
}

bool IngameController::IsPausePopupOpen() const {
  PopupManager* popups = PopupManager::Instance();
  if (!popups || !pausePopup) return false;
  for (const auto& entry : popups->ActivePopups()) {
    if (entry.Popup.Get() == pausePopup.Get()) return true;
  }
  return false;
}

void IngameController::leaveMatch() {
  simkit::Runner* r = simkit::Runner::Default();
  if (r && r->NetworkClient()) {
    if (rooms::Client* client = realtimeClient()) client->Disconnect();  // by client logic
  }
  simkit::Runner::ShutdownAll();
  engine::App* app = engine::App::Current();
  if (!app) return;
  if (app->Scenes().ActiveScene().Name().find("Tutorial") != std::string::npos) {
    app->Quit();
  } else {
    app->Scenes().LoadScene("Lobby", engine::LoadSceneMode::Single);
  }
}

}  // namespace Krothals
