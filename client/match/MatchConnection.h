#pragma once
// Takes the player from the match screen into a running online match: connects to the rooms
// cloud, joins a random open room of the player's rank class or creates one with the match set-up
// in its properties, lets the master count the room down, then loads the loading scene and the
// map scene and starts the run; when the run has started it sends the local player's set-up
// record. Still connecting after 25 s, it switches to the offline exercise game instead.
//
// The room protocol itself is MatchConnectionCore's; this app-lifetime manager gives it the
// process-wide parts: the account's rank class, the tables, the engine's clock and random source,
// the rooms client from RoomsClientFactory, the scenes and the runner. Each frame it services the
// rooms client and then advances every runner (Runner::Update).
//
// After the join's callback(true), a connection lost (not one this client ended) shows the
// connect-error message once; its confirm shuts the runners down and loads the lobby. So does a
// run that does not start.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MatchConnectionCore.h"
#include "client/shell/PathAttribute.h"
#include "client/shell/SuperObject.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"
#include "platform/simkit/Runner.h"

namespace Krothals {

class MatchConnection final : public SuperObject::Behaviour<MatchConnection> {
 public:
  static constexpr PathAttribute<MatchConnection> TemplatePath{"Prefabs/System/MatchConnection"};

  using ConnectState = MatchConnectionCore::ConnectState;
  using JoinState = MatchConnectionCore::JoinState;
  // The values of the room property "Status".
  enum class RoomState { None = 0, Matching = 1, Ingame = 2 };

  static constexpr const char* RoomStatusProperty = "Status";
  static constexpr const char* RoomRankClass = "RankClass";
  static constexpr const char* RoomRemainTickProperty = "RemainTick";
  static constexpr int32_t RoomRemainTick = 30999;
  static constexpr const char* kLoadingScene = "Loading";
  static constexpr double kTipSeconds = 2;

  // The kit's game-started callback, forwarded to Target while enabled.
  class SessionCallbackBehaviour final : public engine::Behaviour {
   public:
    MatchConnection* Target = nullptr;

   protected:
    void OnEnable() override;
    void OnDisable() override;

   private:
    std::optional<simkit::Runner::CallbackId> callbackId;
  };

  // Starts the join under the loading overlay (without input blocking). The callback hears true
  // when the room's countdown has ended and the match is about to load, false when the join
  // failed; nothing when the offline fallback is taken. A new Join replaces the previous client.
  void Join(std::function<void(bool)> callback);
  // Cancels the join, disconnects the client (by client logic) and sets both states to None.
  void Cancel();
  // The kit's game-started callback: sends the local player's record for a run this component
  // started (never for an "EXCERCISE_GAME" run).
  void OnGameStart(simkit::Runner& game);

  rooms::Client* RealtimeClient() const { return core ? core->Client() : nullptr; }
  MatchConnectionCore* Core() const { return core.get(); }
  const rooms::Player* LocalPlayer() const { return core ? core->LocalPlayer() : nullptr; }
  const rooms::Room* CurrentRoom() const { return core ? core->CurrentRoom() : nullptr; }
  int32_t CurrentPlayerCount() const;
  int32_t CurrentMaxPlayerCount() const;
  // "RemainTick" ÷ 1000, whole seconds; 0 without a room.
  int32_t CurrentRemainTime() const;
  int32_t MaxAICount() const { return maxAICount; }
  ConnectState GetConnectState() const { return core ? core->GetConnectState() : ConnectState::None; }
  JoinState GetJoinState() const { return core ? core->GetJoinState() : JoinState::None; }
  double TipTime() const { return tipTime; }

  // The authored template: the manager's object with this component.
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static engine::Routine processJoin(engine::Ref<MatchConnection> self, std::function<void(bool)> callback);
  static engine::Routine tipTimer(engine::Ref<MatchConnection> self);
  static engine::Routine unloadLoading(engine::Ref<MatchConnection> self);
  void startRun();
  void connectionLost();

  std::unique_ptr<MatchConnectionCore> core;
  int32_t maxAICount = 0;
  engine::Ref<SessionCallbackBehaviour> callbackBehaviour;
  std::shared_ptr<TransparentLoading::Handler> handler;
  bool roomStarted = false;   // the join's callback heard true
  bool startingRun = false;   // this component's StartGame call is running
  bool lostShown = false;
  bool gameStartTrackingComplete = false;
  double tipTime = 3;
};

}  // namespace Krothals
