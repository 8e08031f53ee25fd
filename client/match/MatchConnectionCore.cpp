#include "MatchConnectionCore.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <utility>

#include "FixedPoint.h"
#include "MatchSetup.h"
#include "RoomData.h"
#include "RoomPropertyExtensions.h"
#include "RoomProtocol.h"
#include "client/shell/Extensions.h"
#include "platform/simkit/Map.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals {

namespace {

using namespace RoomPropertyExtensions;

constexpr int32_t kMatching = 1;
constexpr int32_t kIngame = 2;

}  // namespace

int32_t MatchConnectionCore::MaxAICountOf(Sim::RankClass rankClass) {
  switch (rankClass) {
    case Sim::RankClass::Senior:
      return 4;
    case Sim::RankClass::Beginner:
      return 5;
    case Sim::RankClass::Rookie:
      return 6;
  }
  return 4;
}

int32_t MatchConnectionCore::MaxPlayersOf(Sim::RankClass rankClass) {
  switch (rankClass) {
    case Sim::RankClass::Senior:
      return 18;
    case Sim::RankClass::Beginner:
      return 3;
    case Sim::RankClass::Rookie:
      return 1;
  }
  return 1;
}

MatchConnectionCore::MatchConnectionCore(std::unique_ptr<rooms::Client> client, const engine::Clock& clock,
                                         engine::Random& random, Sim::RankClass rankClass, Tables tables,
                                         rooms::ConnectSettings connect)
    : client_(std::move(client)), clock_(clock), random_(random), rankClass_(rankClass), tables_(std::move(tables)) {
  // The countdown a room of this class starts from, when this client creates one (ms).
  switch (rankClass_) {
    case Sim::RankClass::Senior:
      createRemainTick_ = RoomProtocol::RoomRemainTick;
      break;
    case Sim::RankClass::Beginner:
      createRemainTick_ = random_.Range(20, 30) * 1000 + 999;
      break;
    case Sim::RankClass::Rookie:
      createRemainTick_ = random_.Range(10, 20) * 1000 + 999;
      break;
  }
  startTime_ = seconds();
  connectState_ = ConnectState::Connecting;
  // The session's transport listens from the start: a faster peer's first announcements of the
  // match may come before this client has loaded it.
  transport_ = std::make_unique<netplay::RoomsInputTransport>(*client_);
  client_->AddListener(*this);
  if (!client_->Connect(connect)) connectState_ = ConnectState::Failed;
}

MatchConnectionCore::~MatchConnectionCore() { dropClient(); }

void MatchConnectionCore::dropClient() {
  if (!client_) return;
  client_->RemoveListener(*this);
  transport_.reset();
  client_.reset();
}

double MatchConnectionCore::seconds() const {
  return std::chrono::duration<double>(clock_.Monotonic()).count();
}

void MatchConnectionCore::Service() {
  if (client_) client_->Service();
}

void MatchConnectionCore::Cancel() {
  if (client_) client_->Disconnect();
  connectState_ = ConnectState::None;
  joinState_ = JoinState::None;
  if (outcome_ == Outcome::Waiting) {
    failReason_ = "cancelled";
    outcome_ = Outcome::Failed;
  }
  phase_ = Phase::Done;
}

MatchConnectionCore::Outcome MatchConnectionCore::fail(std::string reason) {
  failReason_ = std::move(reason);
  if (client_) client_->Disconnect();
  phase_ = Phase::Done;
  outcome_ = Outcome::Failed;
  return outcome_;
}

MatchConnectionCore::Outcome MatchConnectionCore::Step() {
  if (outcome_ != Outcome::Waiting) return outcome_;
  const double now = seconds();
  if (phase_ == Phase::Connect) {
    if (connectState_ == ConnectState::Connecting) {
      const double t = now - startTime_;
      if (t >= kFallbackSeconds) {
        connectEnded_ = true;
        if (client_) client_->Disconnect();
        dropClient();
        phase_ = Phase::Done;
        outcome_ = Outcome::Fallback;
        return outcome_;
      }
      status_ = t >= kCountSecondsFrom ? fmt::format("Connecting... ({0}s)", static_cast<int64_t>(std::floor(t)))
                                       : "Connecting...";
      return outcome_;
    }
    connectEnded_ = true;
    if (connectState_ != ConnectState::Success) return fail("the connection failed");
    connectState_ = ConnectState::None;
    status_ = "Joining...";
    phase_ = Phase::Join;
    phaseTime_ = now;
    if (rankClass_ == Sim::RankClass::Rookie) {
      joinState_ = JoinState::ShouldCreateRoom;
    } else {
      joinState_ = JoinState::Joining;
      const rooms::PropertyTable expected{{RoomProtocol::Status, kMatching},
                                          {RoomProtocol::RankClass, static_cast<int32_t>(rankClass_)}};
      if (!client_->JoinRandomRoom(expected)) return fail("the client refused to join");
    }
  }
  if (phase_ == Phase::Join) {
    // A connection lost after connecting ends the join too.
    if (connectState_ == ConnectState::Failed) return fail("the connection was lost");
    if (joinState_ == JoinState::ShouldCreateRoom) {
      createRoom();
      phaseTime_ = now;
      if (joinState_ == JoinState::WaitingCreateRoom) return outcome_;
    }
    if (joinState_ == JoinState::Joining || joinState_ == JoinState::WaitingCreateRoom) {
      if (now - phaseTime_ >= kJoinTimeoutSeconds) return fail("no room within 30 s");
      return outcome_;
    }
    if (joinState_ != JoinState::Success) return fail("the room could not be created");
    joinState_ = JoinState::None;
    deadline_.reset();
    lastRemain_.reset();
    roomCountTrackingComplete_ = false;
    status_.clear();
    phase_ = Phase::Room;
  }
  if (phase_ == Phase::Room) {
    if (!InRoom() || connectState_ == ConnectState::Failed) return fail("the connection was lost");
    if (!started_) {
      const std::string problem =
          RoomData::Check(client_->CurrentRoom()->Properties, static_cast<int32_t>(rankClass_), MaxAICount(), tables_.Assets.get());
      if (!problem.empty()) return fail("the room's data is refused: " + problem);
      const int32_t remain = GetCustomProperties<int32_t>(client_->CurrentRoom(), RoomProtocol::RemainTick);
      if (!lastRemain_ || *lastRemain_ != remain) {
        lastRemain_ = remain;
        lastRemainChange_ = now;
      } else if (now - lastRemainChange_ >= kCountdownTimeoutSeconds) {
        return fail(remain > 0 ? "the countdown stood still for 30 s" : "the room did not start within 30 s");
      }
      roomFrame();
    }
    if (started_) {
      const std::string problem = RoomData::Check(startedRoom_, static_cast<int32_t>(rankClass_), MaxAICount(), tables_.Assets.get());
      if (!problem.empty()) return fail("the room's data is refused: " + problem);
      phase_ = Phase::Done;
      outcome_ = Outcome::Started;
    }
  }
  return outcome_;
}

void MatchConnectionCore::createRoom() {
  const simkit::AssetDB* assets = tables_.Assets.get();
  const simkit::Map* map = MatchSetup::FindMap(assets, Sim::SpecPaths::Map1);
  const Sim::SpawnPositionSpec* spawns = MatchSetup::FindSpawns(assets, Sim::SpecPaths::Map1);
  const int32_t spawnCount = spawns ? static_cast<int32_t>(spawns->PlayerPositions.size()) : 0;
  const MatchSetup::Bots bots = MatchSetup::DrawBots(MaxAICount(), spawnCount, tables_.BotNames, random_);
  std::vector<std::string> names;
  std::vector<int32_t> pilots, robots;
  for (size_t i = 0; i < bots.Names.size(); ++i) {
    names.push_back(bots.Names[i].value_or(std::string()));
    pilots.push_back(static_cast<int32_t>(bots.Pilots[i]));
    robots.push_back(static_cast<int32_t>(bots.Robots[i]));
  }
  const int32_t rank = static_cast<int32_t>(rankClass_);
  rooms::RoomOptions options;
  options.MaxPlayers = MaxPlayersOf(rankClass_);
  options.Properties = rooms::PropertyTable{
      {RoomProtocol::Status, kMatching},
      {RoomProtocol::RankClass, rank},
      {RoomProtocol::RemainTick, createRemainTick_},
      {RoomProtocol::Map, map ? map->Scene : std::string()},
      {RoomProtocol::MapGuid, MatchSetup::MapGuid(Sim::SpecPaths::Map1)},
      {RoomProtocol::Seed, MatchSetup::DrawSeed(random_)},
      {RoomProtocol::GameMode, static_cast<int32_t>(Sim::GameMode::Solo)},
      {RoomProtocol::RoomRankClass, rank},
      {RoomProtocol::AIName, names},
      {RoomProtocol::AIPilotType, pilots},
      {RoomProtocol::AIRobotType, robots},
      {RoomProtocol::AIStartPositionIndex, bots.SpawnIndexes},
  };
  options.LobbyKeys = {RoomProtocol::Status, RoomProtocol::RankClass};
  joinState_ = JoinState::WaitingCreateRoom;
  if (!client_->CreateRoom(options)) joinState_ = JoinState::Failed;
}

void MatchConnectionCore::roomFrame() {
  const rooms::Room* room = client_->CurrentRoom();
  if (!client_->IsMasterClient()) {
    // A client that becomes the master later counts on from the last "RemainTick" it received.
    deadline_.reset();
    return;
  }
  const std::chrono::nanoseconds now = clock_.Monotonic();
  if (!deadline_) {
    const int32_t remain = GetCustomProperties<int32_t>(room, RoomProtocol::RemainTick);
    deadline_ = now + std::chrono::milliseconds(remain);
  }
  // Whole milliseconds to the deadline, truncated toward zero; negative after it.
  const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - now).count();
  const int32_t remain = static_cast<int32_t>(std::clamp<int64_t>(left, 0, RoomProtocol::RoomRemainTick));
  SetCustomProperties<int32_t>(*client_, *room, RoomProtocol::RemainTick, remain);
  if (left <= 0) {
    client_->SetRoomOpen(false);
    SetCustomProperties<int32_t>(*client_, *room, RoomProtocol::Status, kIngame);
  }
  if (left <= 1 && !roomCountTrackingComplete_) {
    roomCountTrackingComplete_ = true;
    if (OnRoomPlayerCount) OnRoomPlayerCount(room->PlayerCount());
  }
}

simkit::Result<Sim::RuntimeConfig> MatchConnectionCore::RuntimeConfig() const {
  if (!started_) return simkit::Result<Sim::RuntimeConfig>::Fail("the room has not started");
  return RoomData::RuntimeConfigOf(startedRoom_, tables_.Assets.get());
}

simkit::Result<simkit::Runner*> MatchConnectionCore::StartRun(simkit::MatchFactory& factory, std::string clientId) {
  using R = simkit::Result<simkit::Runner*>;
  auto config = RuntimeConfig();
  if (!config) return R::Fail(config.Error());
  auto bytes = Sim::RuntimeConfig::ToByteArray(config.Value());
  if (!bytes) return R::Fail(bytes.Error());
  if (!transport_ || !InRoom()) return R::Fail("the connection was lost");
  simkit::RunnerStartParameters parameters;
  parameters.ClientId = std::move(clientId);
  parameters.ConfigBytes = std::move(bytes).Value();
  parameters.Mode = simkit::SessionMode::Multiplayer;
  parameters.PlayerCount = static_cast<int32_t>(slotTable_.size());
  parameters.LocalPlayerCount = 1;
  parameters.Transport = transport_.get();
  parameters.SlotActors = slotTable_;
  return simkit::Runner::StartGame(std::move(parameters), factory);
}

void MatchConnectionCore::AssignSpawns(std::map<int32_t, int32_t>& sent, const Sim::SpawnPositionSpec& spawns) {
  const rooms::Room* room = CurrentRoom();
  if (!room || !client_->IsMasterClient()) return;
  std::set<int32_t> excluded;
  for (const rooms::Player& player : room->Players) {
    int32_t held = 0;
    if (TryGetCustomProperties<int32_t>(&player, RoomProtocol::PositionIndex, held)) excluded.insert(held);
  }
  for (int32_t bot : GetCustomProperties<std::vector<int32_t>>(room, RoomProtocol::AIStartPositionIndex)) excluded.insert(bot);
  std::vector<int32_t> all(spawns.PlayerPositions.size());
  std::iota(all.begin(), all.end(), 0);
  for (const rooms::Player& player : room->Players) {
    if (player.Properties.Contains(RoomProtocol::PositionIndex)) {
      sent.erase(player.ActorNumber);
      continue;
    }
    if (sent.count(player.ActorNumber)) continue;
    auto order = SequenceExtensions::Random(all, random_);
    std::optional<int32_t> pick;
    while (auto next = order.Next()) {
      if (!excluded.count(*next)) {
        pick = *next;
        break;
      }
    }
    if (!pick) continue;
    const simkit::FPVector2& at = spawns.PlayerPositions[static_cast<size_t>(*pick)];
    client_->SetPlayerProperties(player.ActorNumber, {{RoomProtocol::PositionIndex, *pick},
                                                      {RoomProtocol::PositionX, FixedPoint::ToFloat(at.X)},
                                                      {RoomProtocol::PositionY, FixedPoint::ToFloat(at.Y)}});
    sent[player.ActorNumber] = *pick;
  }
}

simkit::FPVector2 MatchConnectionCore::LocalStartPosition() const {
  const rooms::Player* local = LocalPlayer();
  simkit::FPVector2 p = FixedPoint::FromFloat(GetCustomProperties<float>(local, RoomProtocol::PositionX),
                                              GetCustomProperties<float>(local, RoomProtocol::PositionY));
  const simkit::Map* map =
      RoomData::MapOfScene(tables_.Assets.get(), startedRoom_.Get<std::string>(RoomProtocol::Map));
  if (map && map->WorldSizeX > 0 && map->WorldSizeY > 0) {
    const simkit::FP halfX = simkit::FP::FromRaw(static_cast<int64_t>(map->WorldSizeX) * simkit::FP::RawOne / 2);
    const simkit::FP halfY = simkit::FP::FromRaw(static_cast<int64_t>(map->WorldSizeY) * simkit::FP::RawOne / 2);
    p.X = std::clamp(p.X, -halfX, halfX);
    p.Y = std::clamp(p.Y, -halfY, halfY);
  }
  return p;
}

void MatchConnectionCore::OnConnectedToMaster() { connectState_ = ConnectState::Success; }

void MatchConnectionCore::OnDisconnected(rooms::DisconnectCause cause) {
  connectState_ = ConnectState::Failed;
  if (cause != rooms::DisconnectCause::ByClientLogic) connectionLost_ = true;
}

void MatchConnectionCore::OnCreatedRoom() { joinState_ = JoinState::Success; }

void MatchConnectionCore::OnCreateRoomFailed(const std::string&) { joinState_ = JoinState::Failed; }

void MatchConnectionCore::OnJoinedRoom() { joinState_ = JoinState::Success; }

void MatchConnectionCore::OnJoinRandomFailed(const std::string&) { joinState_ = JoinState::ShouldCreateRoom; }

void MatchConnectionCore::OnRoomPropertiesUpdate(const rooms::PropertyTable& changed) {
  // The players and the properties at the first "Status" 2 report are the same on every client:
  // the room reports in one order to all.
  if (started_ || changed.Get<int32_t>(RoomProtocol::Status) != kIngame) return;
  const rooms::Room* room = client_->CurrentRoom();
  if (!room) return;
  started_ = true;
  slotTable_.clear();
  for (const rooms::Player& player : room->Players) slotTable_.push_back(player.ActorNumber);
  startedRoom_ = room->Properties;
}

}  // namespace Krothals
