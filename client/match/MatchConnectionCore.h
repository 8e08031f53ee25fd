#pragma once
// The room protocol of one client, apart from everything process-wide (the account, the scenes,
// the runners' list), so that several run side by side over one rooms::LocalHub in a test:
// connect, join a random room of the rank class or create one with the match set-up in its
// properties, the master's countdown, the checks of what peers wrote, the time-outs, and at the
// "Status" 2 echo the slot table and the set-up record the run starts from.
//
// The owner calls Service() once per frame (the client's reports arrive inside it), and while it
// waits for the room to start, Step() once per frame after it. Step's outcome:
//   Waiting   call again next frame; Status() is the line to show
//   Started   the room's "Status" 2 has come back: the match is about to load
//   Failed    the join ended (FailReason()); the client is disconnected
//   Fallback  still connecting after 25 s: the client is disconnected and dropped
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/server/tables/AINameTable.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Random.h"
#include "platform/netplay/RoomsInputTransport.h"
#include "platform/rooms/Client.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/Result.h"
#include "platform/simkit/Runner.h"
#include "simulation/model/Enums.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/specs/SpawnPositionSpec.h"

namespace Krothals {

class MatchConnectionCore final : private rooms::ClientListener {
 public:
  enum class ConnectState { None = 0, Connecting = 1, Failed = 2, Success = 3 };
  enum class JoinState { None = 0, Joining = 1, ShouldCreateRoom = 2, WaitingCreateRoom = 3, Failed = 4, Success = 5 };
  enum class Outcome { Waiting, Started, Failed, Fallback };

  static constexpr double kFallbackSeconds = 25;
  static constexpr double kCountSecondsFrom = 10;  // the status line counts seconds from here
  static constexpr double kJoinTimeoutSeconds = 30;
  static constexpr double kCountdownTimeoutSeconds = 30;

  // What the core reads besides the client: the loaded match assets and the bot-name table.
  struct Tables {
    std::shared_ptr<const simkit::AssetDB> Assets;
    std::vector<AINameTable> BotNames;
  };

  // Connects at once. The clock is read on its monotonic side; `random` draws the countdown,
  // the bots and the seed of a room this client creates.
  MatchConnectionCore(std::unique_ptr<rooms::Client> client, const engine::Clock& clock, engine::Random& random,
                      Sim::RankClass rankClass, Tables tables, rooms::ConnectSettings connect);
  ~MatchConnectionCore() override;
  MatchConnectionCore(const MatchConnectionCore&) = delete;
  MatchConnectionCore& operator=(const MatchConnectionCore&) = delete;

  // By rank class: bots 4, 5, 6; room size 18, 3, 1.
  static int32_t MaxAICountOf(Sim::RankClass rankClass);
  static int32_t MaxPlayersOf(Sim::RankClass rankClass);

  void Service();
  Outcome Step();
  const std::string& Status() const { return status_; }
  const std::string& FailReason() const { return failReason_; }
  // The connect step is over (connected, failed or fallen back).
  bool ConnectStepEnded() const { return connectEnded_; }
  // Sent when the countdown reaches its last millisecond on the master: the room's player count.
  std::function<void(int32_t players)> OnRoomPlayerCount;

  // Disconnects (by client logic); both states None. The core stays until dropped.
  void Cancel();

  Sim::RankClass RankClass() const { return rankClass_; }
  int32_t MaxAICount() const { return MaxAICountOf(rankClass_); }
  ConnectState GetConnectState() const { return connectState_; }
  JoinState GetJoinState() const { return joinState_; }
  // None once dropped.
  rooms::Client* Client() const { return client_.get(); }
  netplay::RoomsInputTransport* Transport() const { return transport_.get(); }
  const rooms::Room* CurrentRoom() const { return client_ ? client_->CurrentRoom() : nullptr; }
  const rooms::Player* LocalPlayer() const { return client_ ? client_->LocalPlayer() : nullptr; }
  // The connection stands and the client is in its room.
  bool InRoom() const { return client_ && client_->InRoom(); }
  // The cloud ended the connection, or a connect failed (not a Disconnect of this client's own).
  bool ConnectionLost() const { return connectionLost_; }

  // At the "Status" 2 echo: the room's players then, ascending, and its properties then.
  bool HasStarted() const { return started_; }
  const std::vector<int32_t>& SlotTable() const { return slotTable_; }
  const rooms::PropertyTable& StartedRoom() const { return startedRoom_; }
  // The set-up record of the started room.
  simkit::Result<Sim::RuntimeConfig> RuntimeConfig() const;
  // Starts the run of the started room over this client, with the slot table.
  simkit::Result<simkit::Runner*> StartRun(simkit::MatchFactory& factory, std::string clientId);
  // The master's spawn assignment, once a frame while the room counts down (on the master only):
  // every player of the room without "PositionIndex", in the room's order, whose send is not on
  // its way (`sent`: actor to spawn sent and not yet seen back), gets the first spawn of a random
  // order of the map's spawns that no player holds and no bot starts at, as one table of
  // "PositionIndex" and the spawn's "PositionX", "PositionY". A player with none left is skipped.
  // Two players assigned in one frame may get the same spawn: only confirmed ones are excluded.
  void AssignSpawns(std::map<int32_t, int32_t>& sent, const Sim::SpawnPositionSpec& spawns);

  // The local player's start point: its "PositionX", "PositionY" as last received (0 when
  // missing), in fixed point and clamped into the started room's map.
  simkit::FPVector2 LocalStartPosition() const;

 private:
  enum class Phase { Connect, Join, Room, Done };

  double seconds() const;
  Outcome fail(std::string reason);
  void createRoom();
  void roomFrame();
  void dropClient();

  void OnConnectedToMaster() override;
  void OnDisconnected(rooms::DisconnectCause cause) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(const std::string& reason) override;
  void OnJoinedRoom() override;
  void OnJoinRandomFailed(const std::string& reason) override;
  void OnRoomPropertiesUpdate(const rooms::PropertyTable& changed) override;

  std::unique_ptr<rooms::Client> client_;
  std::unique_ptr<netplay::RoomsInputTransport> transport_;
  const engine::Clock& clock_;
  engine::Random& random_;
  Sim::RankClass rankClass_;
  Tables tables_;
  int32_t createRemainTick_ = 0;

  Phase phase_ = Phase::Connect;
  Outcome outcome_ = Outcome::Waiting;
  ConnectState connectState_ = ConnectState::None;
  JoinState joinState_ = JoinState::None;
  bool connectEnded_ = false;
  bool connectionLost_ = false;
  std::string status_;
  std::string failReason_;
  double startTime_ = 0;
  double phaseTime_ = 0;  // when the current join wait began
  // The countdown: the master's deadline on the monotonic clock, the last "RemainTick" seen and
  // when it last changed.
  std::optional<std::chrono::nanoseconds> deadline_;
  std::optional<int32_t> lastRemain_;
  double lastRemainChange_ = 0;
  bool roomCountTrackingComplete_ = false;

  bool started_ = false;
  std::vector<int32_t> slotTable_;
  rooms::PropertyTable startedRoom_;
};

}  // namespace Krothals
