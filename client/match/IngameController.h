#pragma once
// The hub of a match scene (a scene singleton): which entity the client follows, the end-of-match
// UI states the result and reward panels listen to, the local player's result and the finish
// request, floating damage and heal numbers, the kill feed's rows, the looting gauges of the followed
// player, the danger zone for the shaders, raw room events (emoticons), and the way out when the
// application is sent to the background. It never changes simulation state: it reads frames and
// the simulation's events.
//
// Events are handled one by one in delivery order; a state changes once even when two deaths come
// on one verified tick (the setters ignore equal values). State changes run on unscaled time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "KillLog.h"
#include "RootingGauge.h"
#include "client/server/IngameResultData.h"
#include "client/shell/PopupBase.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/rooms/Client.h"
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/EventDispatcher.h"
#include "platform/simkit/Runner.h"
#include "platform/views/EntityViewUpdater.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class MatchConnection;

class IngameController : public SceneInstanceBehaviour<IngameController>, private rooms::ClientListener {
 public:
  enum class UIState : int32_t { Playing = 0, WaitingResult = 1, Result = 2, Spectating = 3, WaitingReward = 4, Reward = 5 };
  struct RootingState {
    engine::Ref<Krothals::RootingGauge> RootingGauge;
  };

  static constexpr uint8_t RawEventSendEmoticon = 1;
  // Unscaled seconds in WaitingResult and WaitingReward before Result and Reward.
  static constexpr double kWaitSeconds = 2.0;
  // World height of a damage number above its character.
  static constexpr float kDamageTextHeight = 4.5f;

  // Raw room events of code 1: (code, the sender's actor number, the event's data).
  engine::Event<uint8_t, int32_t, const rooms::Value&> OnRawEventReceived;
  engine::Event<simkit::EntityRef> OnCurrentReferenceChanged;
  engine::Event<UIState> OnIngameUIStateChanged;

  // Found on the controller's object when it is created.
  engine::Ref<views::EntityViewUpdater> EntityViewUpdater;
  // Authored: the parent of the floating damage numbers and the overhead bars, under a canvas.
  engine::Ref<engine::GameObject> ThreeDUIRootTransform;
  IngameResultData ResultData;

  simkit::EntityRef CurrentReference() const { return currentReference; }
  void SetCurrentReference(simkit::EntityRef value);
  UIState CurrentUIState() const { return currentUIState; }
  void SetCurrentUIState(UIState value);
  double CurrentUIStateTime() const { return currentUIStateTime; }
  const std::vector<simkit::EntityRef>& ReservedNextReferences() const { return reservedNextReferences; }
  const std::map<std::pair<int32_t, int32_t>, RootingState>& RootingStates() const { return rootingStates; }

  // Raises a reliable room event to every player of the room, the sender included; nothing
  // without a realtime client (offline games).
  void SendRawEvent(uint8_t eventId, rooms::Value data);
  void InitializeRawEvent();
  void FinalizeRawEvent();
  // Code 1 raises OnRawEventReceived; every other code (200, the session's, included) is ignored.
  void RealtimeClient_EventReceived(const rooms::RoomEvent& event);

  // The finish request: "/ingameFinish" with ResultData, and on a result-0 answer
  // UserData::ApplyIngameFinish. An answer that comes after the reward state began raises
  // OnFinishRecorded, so what the reward panel shows can update.
  static engine::Routine GameFinishRecord(IngameController* self);
  engine::Event<> OnFinishRecorded;

  void UpdateDangerZone(Sim::Frame& frame);
  void UpdateItem(Sim::Frame& frame);

  // The kill-feed side of `entity` in `frame` (none: the danger zone; `killer` picks the train's
  // row for a train, which only kills).
  static KillLog::Item BuildKillLogItem(Sim::Frame& frame, simkit::EntityRef entity, bool killer);

  // The simulation's events, as the kit's dispatcher delivers them.
  void OnCharacterDamaged(const Sim::EventCharacterDamaged& e);
  void OnCharacterHealed(const Sim::EventCharacterHealed& e);
  void OnCharacterDestroy(const Sim::EventCharacterDestroyEvent& e);
  void OnPlayerDestroy(const Sim::EventPlayerDestroyEvent& e);

  // The pause popup is open.
  bool IsPausePopupOpen() const;

 protected:
  void Awake() override;
  void Start() override;
  // After every Update (the runners advance there): the views, the state timers, the watch
  // target, the danger zone and the looting gauges.
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnEvent(const rooms::RoomEvent& event) override { RealtimeClient_EventReceived(event); }
  void setState(UIState value);
  // `started`: the runner has just started (the game-started callback).
  void subscribe(simkit::Runner& runner, bool started);
  void unsubscribe();
  void showDamageText(Sim::Frame& frame, simkit::EntityRef target, int32_t value, int32_t type);
  void buildResult(Sim::Frame& frame, simkit::EntityRef entity);
  void fillAttacker(Sim::Frame& frame, simkit::EntityRef source);
  void startFinishRecord();
  static void leaveMatch();
  // The default runner while it runs.
  simkit::Runner* runner() const;
  // MatchConnection's realtime client; none offline.
  static rooms::Client* realtimeClient();

  std::map<std::pair<int32_t, int32_t>, RootingState> rootingStates;
  simkit::EntityRef currentReference;
  UIState currentUIState = UIState::Playing;
  double currentUIStateTime = 0;
  std::vector<simkit::EntityRef> reservedNextReferences;
  simkit::Runner* subscribedRunner = nullptr;
  std::optional<simkit::Runner::CallbackId> gameStarted;
  std::vector<simkit::EventDispatcher::SubscriptionId> subscriptions;
  rooms::Client* rawEventClient = nullptr;
  engine::Ref<MatchConnection> rawEventConnection;
  engine::Ref<PopupBase> pausePopup;
};

}  // namespace Krothals
