#include "MatchScreen.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "LobbyScreen.h"
#include "client/match/FixedPoint.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchContent.h"
#include "client/match/MatchSetup.h"
#include "client/match/RoomPropertyExtensions.h"
#include "client/match/RoomProtocol.h"
#include "client/match/Smoothing.h"
#include "client/server/JsonStructs.h"
#include "client/server/NetworkManager.h"
#include "client/server/TableManager.h"
#include "client/server/UnitType.h"
#include "client/server/UserData.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/UIController.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/RNGSession.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Raycaster.h"
#include "platform/ui/Screen.h"
#include "simulation/content/EnumNames.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals {

namespace {

using namespace RoomPropertyExtensions;

constexpr const char* kUnitIconFolder = "Sprites/UnitIcon/";

template <class E>
std::string EnumName(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>())
    if (member.Value == value) return std::string(member.Name);
  return std::to_string(static_cast<int32_t>(value));
}

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
  if (ui::Text* t = text.Get()) t->Value = std::move(value);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

float Distance(ui::Vector2 a, ui::Vector2 b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

void MatchScreen::Awake() {
  // The map takes taps only where it is drawn.
  if (ui::Image* area = MapClickArea.Get()) area->AlphaHitTestMinimumThreshold = kClickAreaAlpha;
}

void MatchScreen::OnEnable() {
  SetActive(LeftInformation, false);
  SetActive(RightInformation, false);
  if (MatchScreenPositionObject* target = PlayerTargetPositionObject.Get()) target->GetGameObject().SetActive(false);
  engine::App& app = GetApp();
  if (const UnitData* robot = UserData::GetSelectedUnit(UnitType::Robot); robot && RobotIcon)
    RobotIcon->SetSprite(app.Resources().Load<engine::Sprite>(kUnitIconFolder + robot->PrefabName));
  if (const UnitData* pilot = UserData::GetSelectedUnit(UnitType::Pilot); pilot && PilotIcon)
    PilotIcon->SetSprite(app.Resources().Load<engine::Sprite>(kUnitIconFolder + pilot->PrefabName));
  isDisplayed = false;
  shouldUpdateMap = false;
  npcCount = 0;
  aiCount = 0;
  masterPositionCache.clear();
  for (auto& [actor, data] : positionDatas)
    if (data.PositionObject) giveBack(&data.PositionObject->GetGameObject());
  positionDatas.clear();
  StartRoutine(processGameStart(this));
}

// Pointers are independent in the UI layer, so touches count one by one already.
void MatchScreen::OnEnter() { ScreenBase::OnEnter(); }

engine::Routine MatchScreen::processGameStart(engine::Ref<MatchScreen> self) {
  NetworkManager* network = NetworkManager::Instance();
  if (!network) co_return;
  auto handler = network->Request<JsonStructs::RequestIngameStart, JsonStructs::ResponseIngameStart>({});
  co_await handler;
  if (!self) co_return;
  if (handler->Result() != JsonStructs::Result::Success || !handler->Response() ||
      !UserData::ApplyIngameStart(*handler->Response())) {
    self->BackToLobbyScreen();
    co_return;
  }
  if (MatchConnection* connection = MatchConnection::Instance()) {
    engine::Ref<MatchScreen> screen = self;
    connection->Join([screen](bool success) {
      if (MatchScreen* s = screen.Get()) s->OnJoin(success);
    });
  }
}

void MatchScreen::OnJoin(bool success) {
  if (!success) {
    BackToLobbyScreen();
    return;
  }
  MatchConnection* connection = MatchConnection::Instance();
  rooms::Client* client = connection ? connection->RealtimeClient() : nullptr;
  if (client) {
    client->ForgetLocalPlayerProperties();
    // Nothing may be on its way when the copy is cleared: the marker's position goes once more,
    // so that its report fills the copy again before the match reads it.
    auto local = positionDatas.find(client->LocalActorNumber());
    if (local != positionDatas.end() && local->second.PositionObject) {
      const ui::Vector2 p = FromMap(local->second.PositionObject->Position());
      client->SetPlayerProperties(client->LocalActorNumber(),
                                  {{RoomProtocol::PositionX, p.X}, {RoomProtocol::PositionY, p.Y}});
    }
  }
  for (engine::Ref<engine::GameObject>& object : cachedInstances) giveBack(object.Get());
  cachedInstances.clear();
  positionDatas.clear();
  shouldUpdateMap = false;
}

void MatchScreen::BackToLobbyScreen() {
  if (UIController* controller = UIController::Instance())
    controller->SetScreen<LobbyScreen>([](LobbyScreen* screen) { screen->PlayerRendererSetting(false); });
}

ui::Vector2 MatchScreen::ToMap(simkit::FPVector2 point) const {
  return ToMap(FixedPoint::ToFloat(point.X), FixedPoint::ToFloat(point.Y));
}

ui::Vector2 MatchScreen::ToMap(float x, float y) const { return mapOffset + ui::Vector2{x, y} * MapScale; }

ui::Vector2 MatchScreen::FromMap(ui::Vector2 position) const { return (position - mapOffset) / MapScale; }

const Sim::SpawnPositionSpec* MatchScreen::mapSpawns() const {
  const auto& assets = MatchContent::Assets();
  const rooms::Room* room = MatchConnection::Instance()->CurrentRoom();
  if (!assets || !room) return nullptr;
  const auto guid = static_cast<uint64_t>(GetCustomProperties<int64_t>(room, RoomProtocol::MapGuid));
  const auto* map = assets->FindAsset<simkit::Map>(guid);
  return map ? assets->FindAsset<Sim::SpawnPositionSpec>(Sim::SpecPaths::SpawnPosition(map->Path)) : nullptr;
}

std::optional<ui::Vector2> MatchScreen::playerMapPosition(const rooms::Player& player) const {
  float x = 0, y = 0;
  if (!TryGetCustomProperties<float>(&player, RoomProtocol::PositionX, x) ||
      !TryGetCustomProperties<float>(&player, RoomProtocol::PositionY, y))
    return std::nullopt;
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > mapHalfX || std::fabs(y) > mapHalfY) return std::nullopt;
  return ToMap(x, y);
}

MatchScreenPositionObject* MatchScreen::take(const std::shared_ptr<const engine::Template>& source,
                                             engine::GameObject* parent) {
  InstanceManager* pool = InstanceManager::Instance();
  if (!pool || !source || !parent) return nullptr;
  engine::GameObject* object = pool->GetFromSource(source);
  if (!object) return nullptr;
  object->SetParent(parent, false);
  cachedInstances.emplace_back(object);
  return object->GetComponent<MatchScreenPositionObject>();
}

void MatchScreen::giveBack(engine::GameObject* object) {
  if (!object) return;
  std::erase_if(cachedInstances, [object](const engine::Ref<engine::GameObject>& o) { return o.Get() == object || !o; });
  InstanceManager::ReturnOrDestroy(object);
}

void MatchScreen::Update() {
  MatchConnection* connection = MatchConnection::Instance();
  if (!connection || connection->CurrentMaxPlayerCount() < 1) return;
  if (!isDisplayed) {
    firstFrame();
  } else if (shouldUpdateMap) {
    mapFrame();
  }
}

void MatchScreen::firstFrame() {
  MatchConnection& connection = *MatchConnection::Instance();
  rooms::Client& client = *connection.RealtimeClient();
  const rooms::Room& room = *connection.CurrentRoom();
  isDisplayed = shouldUpdateMap = true;
  SetActive(LeftInformation, true);
  SetActive(RightInformation, true);
  const UnitData* robot = UserData::GetSelectedUnit(UnitType::Robot);
  const UnitData* pilot = UserData::GetSelectedUnit(UnitType::Pilot);
  SetCustomProperties<int32_t>(client, *client.LocalPlayer(), RoomProtocol::RobotType, robot ? robot->Id : 0);
  SetCustomProperties<int32_t>(client, *client.LocalPlayer(), RoomProtocol::PilotType, pilot ? pilot->Id : 0);

  spawnPositions = mapSpawns();
  mapHalfX = mapHalfY = 0;
  const auto& assets = MatchContent::Assets();
  if (assets) {
    const auto guid = static_cast<uint64_t>(GetCustomProperties<int64_t>(&room, RoomProtocol::MapGuid));
    if (const auto* map = assets->FindAsset<simkit::Map>(guid)) {
      mapHalfX = static_cast<float>(map->WorldSizeX) / 2;
      mapHalfY = static_cast<float>(map->WorldSizeY) / 2;
    }
  }

  // The NPCs' spawns: the match's first draw from its seed places them.
  const auto* npcs = assets ? assets->FindAsset<Sim::NPCSpec>(Sim::SpecPaths::NPCList) : nullptr;
  if (npcs && spawnPositions) {
    for (const NPCMarker& npc : NPCPreview(GetCustomProperties<int32_t>(&room, RoomProtocol::Seed), *spawnPositions, *npcs)) {
      MatchScreenPositionObject* marker = take(NPCPositionObject, NPCPositionRootObject.Get());
      if (!marker) continue;
      marker->SetPosition(ToMap(npc.Position));
      marker->SetBorder(npc.Boss ? MatchScreenPositionObject::BossNPCBorder : MatchScreenPositionObject::NPCBorder);
      marker->SetIcon(npc.Boss ? "Sprites/Icon/NPCBoss" : "Sprites/Icon/NPC");
    }
    npcCount = static_cast<int32_t>(npcs->Items.size());
  }

  const int32_t worst = room.MaxPlayers + connection.MaxAICount() + npcCount;
  SetText(PilotHighRankText, "#1");
  SetText(RobotHighRankText, "#1");
  SetText(PilotLowRankText, fmt::format("#{0}", worst));
  SetText(RobotLowRankText, fmt::format("#{0}", worst));
  SetText(PilotHighTrophyText, std::to_string(UserData::GetPilotSessionRewardTrophy(1)));
  SetText(PilotLowTrophyText, std::to_string(UserData::GetPilotSessionRewardTrophy(worst)));
  SetText(RobotHighTrophyText, std::to_string(UserData::GetRobotSessionRewardTrophy(1)));
  SetText(RobotLowTrophyText, std::to_string(UserData::GetRobotSessionRewardTrophy(worst)));
}

void MatchScreen::mapFrame() {
  MatchConnection& connection = *MatchConnection::Instance();
  if (connection.RealtimeClient()->IsMasterClient() && spawnPositions) {
    connection.Core()->AssignSpawns(masterPositionCache, *spawnPositions);
  } else {
    masterPositionCache.clear();
  }
  tap();
  updateMarkers();
  move();
  revealBots();
  updateTexts();
}

void MatchScreen::tap() {
  engine::App& app = GetApp();
  ui::Vector2 point;
  if (!ui::EventSystem::Of(app).PressedThisFrame(&point)) return;
  const int32_t me = MatchConnection::Instance()->RealtimeClient()->LocalActorNumber();
  auto local = positionDatas.find(me);
  MatchScreenPositionObject* target = PlayerTargetPositionObject.Get();
  if (local == positionDatas.end() || !target) return;
  // A tap beside the map is pulled toward the screen's centre until it lands on the map: at least
  // a pixel a step, and no further than the centre. A tap on nothing at all is ignored.
  const ui::Screen& screen = ui::Screen::Of(app);
  const ui::Vector2 centre{static_cast<float>(screen.Width() / 2), static_cast<float>(screen.Height() / 2)};
  const float step = static_cast<float>(std::max(1, screen.Width() / 200));
  ui::Graphic* hit = ui::Raycaster::Raycast(app, point);
  if (!hit) return;
  while (hit == nullptr || hit->GetGameObject().Name() != kClickAreaName) {
    const float left = Distance(point, centre);
    if (left == 0) return;
    point = left <= step ? centre : point + (centre - point) * (step / left);
    hit = ui::Raycaster::Raycast(app, point);
  }
  ui::RectTransform* parent = target->GetGameObject().Parent() ? target->GetGameObject().Parent()->GetComponent<ui::RectTransform>() : nullptr;
  if (!parent) return;
  const ui::Vector2 position = parent->ScreenToLocal(point);
  local->second.TargetPosition = position;
  target->SetPosition(position);
}

void MatchScreen::updateMarkers() {
  MatchConnection& connection = *MatchConnection::Instance();
  rooms::Client& client = *connection.RealtimeClient();
  const rooms::Room& room = *connection.CurrentRoom();
  const int32_t me = client.LocalActorNumber();
  for (const rooms::Player& player : room.Players) {
    if (positionDatas.count(player.ActorNumber)) continue;
    int32_t index = 0;
    int32_t pilotId = 0;
    if (!TryGetCustomProperties<int32_t>(&player, RoomProtocol::PositionIndex, index) ||
        !TryGetCustomProperties<int32_t>(&player, RoomProtocol::PilotType, pilotId))
      continue;
    PositionData data;
    data.Player = player.ActorNumber;
    if (auto at = playerMapPosition(player)) {
      data.TargetPosition = *at;
    } else if (spawnPositions && index >= 0 && static_cast<size_t>(index) < spawnPositions->PlayerPositions.size()) {
      data.TargetPosition = ToMap(spawnPositions->PlayerPositions[static_cast<size_t>(index)]);
    } else {
      data.TargetPosition = mapOffset;
    }
    const bool local = player.ActorNumber == me;
    MatchScreenPositionObject* marker = local ? take(PlayerPositionObject, PlayerPositionRootObject.Get())
                                              : take(EnemyPositionObject, EnemyPositionRootObject.Get());
    if (!marker) continue;
    marker->SetBorder(local ? MatchScreenPositionObject::LocalPlayerBorder : MatchScreenPositionObject::EnemyBorder);
    marker->SetPosition(data.TargetPosition);
    const auto* unit = TableManager::Instance().UnitTable.Find([pilotId](const UnitTable& row) { return row.Id == pilotId; });
    if (unit && unit->PrefabName) marker->SetIcon(kUnitIconFolder + *unit->PrefabName);
    if (local) {
      if (MatchScreenPositionObject* target = PlayerTargetPositionObject.Get()) {
        target->GetGameObject().SetActive(true);
        target->SetPosition(data.TargetPosition);
      }
    }
    data.PositionObject = marker;
    positionDatas.emplace(player.ActorNumber, std::move(data));
  }
  for (auto it = positionDatas.begin(); it != positionDatas.end();) {
    if (room.FindPlayer(it->first)) {
      ++it;
      continue;
    }
    if (it->second.PositionObject) giveBack(&it->second.PositionObject->GetGameObject());
    it = positionDatas.erase(it);
  }
}

void MatchScreen::move() {
  engine::App& app = GetApp();
  MatchConnection& connection = *MatchConnection::Instance();
  rooms::Client& client = *connection.RealtimeClient();
  const rooms::Room& room = *connection.CurrentRoom();
  const int32_t me = client.LocalActorNumber();
  for (auto& [actor, data] : positionDatas) {
    MatchScreenPositionObject* marker = data.PositionObject.Get();
    if (!marker) continue;
    if (actor == me) {
      const ui::Vector2 at = marker->Position();
      const float left = Distance(at, data.TargetPosition);
      const float step = MapScale * MoveSpeed * static_cast<float>(app.Time().DeltaTime());
      const ui::Vector2 next = left <= step ? data.TargetPosition : at + (data.TargetPosition - at) * (step / left);
      marker->SetPosition(next);
      if (MatchScreenPositionObject* target = PlayerTargetPositionObject.Get())
        target->GetGameObject().SetActive(next != data.TargetPosition);
      const ui::Vector2 p = FromMap(next);
      client.SetPlayerProperties(me, {{RoomProtocol::PositionX, p.X}, {RoomProtocol::PositionY, p.Y}});
    } else {
      const rooms::Player* player = room.FindPlayer(actor);
      if (!player) continue;
      // A value that is not a point of the map leaves the marker where it is.
      if (auto at = playerMapPosition(*player)) data.TargetPosition = *at;
      marker->SetPosition(Smoothing::SmoothDamp(marker->Position(), data.TargetPosition, data.MoveVelocity,
                                                kRemoteSmoothTime, static_cast<float>(app.Time().UnscaledDeltaTime())));
    }
  }
}

int32_t MatchScreen::BotsRevealed(int32_t bots, int32_t remainSeconds, int32_t revealed) {
  if (bots <= 4) {
    constexpr int32_t kThresholds[] = {23, 17, 11, 5};
    if (revealed < 4 && revealed < bots && remainSeconds <= kThresholds[revealed]) ++revealed;
    return revealed;
  }
  const int32_t step = 30 / bots;
  for (int32_t i = 0; i < bots; ++i)
    if (remainSeconds < 30 - i * step && i == revealed) ++revealed;
  return revealed;
}

std::vector<MatchScreen::NPCMarker> MatchScreen::NPCPreview(int32_t seed, const Sim::SpawnPositionSpec& spawns,
                                                            const Sim::NPCSpec& npcs) {
  simkit::RNGSession rng = simkit::RNGSession::FromSeed(seed);
  const std::vector<int32_t> order = Sim::Utilities::GetRandomIndexes(rng, static_cast<int32_t>(spawns.NPCPositions.size()));
  std::vector<NPCMarker> markers;
  for (size_t i = 0; i < npcs.Items.size() && i < order.size(); ++i)
    markers.push_back({spawns.NPCPositions[static_cast<size_t>(order[i])], npcs.Items[i].type == Sim::NPCType::BossNPC});
  return markers;
}

void MatchScreen::revealBots() {
  MatchConnection& connection = *MatchConnection::Instance();
  const int32_t target = BotsRevealed(connection.MaxAICount(), connection.CurrentRemainTime(), aiCount);
  while (aiCount < target) SetAIPosition();
}

void MatchScreen::SetAIPosition() {
  MatchConnection& connection = *MatchConnection::Instance();
  const rooms::Room* room = connection.CurrentRoom();
  const int32_t index = aiCount;
  const auto spawnsIndex = GetCustomProperties<std::vector<int32_t>>(room, RoomProtocol::AIStartPositionIndex);
  const auto pilots = GetCustomProperties<std::vector<int32_t>>(room, RoomProtocol::AIPilotType);
  // Bots start on Map1's spawns, where the room's creator drew them.
  const Sim::SpawnPositionSpec* spawns = MatchSetup::FindSpawns(MatchContent::Assets().get(), Sim::SpecPaths::Map1);
  aiCount += 1;
  if (static_cast<size_t>(index) >= spawnsIndex.size() || static_cast<size_t>(index) >= pilots.size() || !spawns) return;
  const int32_t at = spawnsIndex[static_cast<size_t>(index)];
  if (at < 0 || static_cast<size_t>(at) >= spawns->PlayerPositions.size()) return;
  MatchScreenPositionObject* marker = take(EnemyPositionObject, PlayerPositionRootObject.Get());
  if (!marker) return;
  marker->SetBorder(MatchScreenPositionObject::EnemyBorder);
  marker->SetIcon(kUnitIconFolder + EnumName(static_cast<Sim::PilotType>(pilots[static_cast<size_t>(index)])));
  marker->SetPosition(ToMap(spawns->PlayerPositions[static_cast<size_t>(at)]));
}

void MatchScreen::updateTexts() {
  MatchConnection& connection = *MatchConnection::Instance();
  const int32_t players = connection.CurrentPlayerCount();
  const int32_t size = connection.CurrentMaxPlayerCount();
  SetText(CountText, fmt::format("{0}/{1}", players + npcCount + aiCount, connection.MaxAICount() + size + npcCount));
  SetText(RemainText, std::to_string(connection.CurrentRemainTime()));
}

MatchScreen* MatchScreen::BuildScreen(engine::GameObject& parent) {
  engine::App& app = parent.GetApp();
  auto make = [&app](const char* name, engine::GameObject* under, ui::Vector2 at, ui::Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, under);
    auto* rect = o->AddComponent<ui::RectTransform>();
    rect->AnchoredPosition = at;
    rect->SizeDelta = size;
    return o;
  };
  auto text = [&](const char* name, engine::GameObject* under, ui::Vector2 at) {
    return make(name, under, at, {160, 40})->AddComponent<ui::Text>();
  };
  engine::GameObject* root = app.CreateObject("MatchScreen", &parent);
  root->AddComponent<ui::RectTransform>()->Stretch();
  root->AddComponent<ui::Image>()->SetColor(ui::Color{0.08f, 0.1f, 0.14f, 1});
  // The map of Map1: 128 × 128 units at 4.5 UI units each, its origin at mapOffset.
  engine::GameObject* map = make(kClickAreaName, root, {-8, 84}, {576, 576});
  auto* area = map->AddComponent<ui::Image>();
  engine::GameObject* npcRoot = make("NPCPositionRoot", root, {}, {0, 0});
  engine::GameObject* enemyRoot = make("EnemyPositionRoot", root, {}, {0, 0});
  engine::GameObject* playerRoot = make("PlayerPositionRoot", root, {}, {0, 0});
  engine::GameObject* target = app.Instantiate(MatchScreenPositionObject::MakeTemplate(), playerRoot);
  target->SetName("PlayerTargetPosition");

  engine::GameObject* left = make("LeftInformation", root, {-470, 0}, {300, 600});
  engine::GameObject* right = make("RightInformation", root, {470, 0}, {300, 600});
  auto* self = root->AddComponent<MatchScreen>();
  self->MapClickArea = area;
  self->NPCPositionRootObject = npcRoot;
  self->EnemyPositionRootObject = enemyRoot;
  self->PlayerPositionRootObject = playerRoot;
  self->PlayerTargetPositionObject = target->GetComponent<MatchScreenPositionObject>();
  self->PlayerPositionObject = MatchScreenPositionObject::MakeTemplate();
  self->EnemyPositionObject = MatchScreenPositionObject::MakeTemplate();
  self->NPCPositionObject = MatchScreenPositionObject::MakeTemplate();
  self->LeftInformation = left;
  self->RightInformation = right;
  self->PilotIcon = make("PilotIcon", left, {0, 200}, {120, 120})->AddComponent<ui::Image>();
  self->PilotHighRankText = text("PilotHighRank", left, {-70, 80});
  self->PilotHighTrophyText = text("PilotHighTrophy", left, {70, 80});
  self->PilotLowRankText = text("PilotLowRank", left, {-70, 30});
  self->PilotLowTrophyText = text("PilotLowTrophy", left, {70, 30});
  self->RobotIcon = make("RobotIcon", right, {0, 200}, {120, 120})->AddComponent<ui::Image>();
  self->RobotHighRankText = text("RobotHighRank", right, {-70, 80});
  self->RobotHighTrophyText = text("RobotHighTrophy", right, {70, 80});
  self->RobotLowRankText = text("RobotLowRank", right, {-70, 30});
  self->RobotLowTrophyText = text("RobotLowTrophy", right, {70, 30});
  self->CountText = text("Count", root, {-8, -240});
  self->RemainText = text("Remain", root, {-8, 330});
  root->SetActive(false);
  return self;
}

}  // namespace Krothals
