#pragma once
// The realtime rooms client: connect to the cloud, join a random room by its lobby-visible
// properties or create one, share room and player properties, raise reliable events and send
// unreliable messages to the other players of the room.
//
// Single-threaded. Requests return at once (false when the client's state does not allow them);
// their outcome, and everything the room reports, reaches the listeners only inside Service(),
// which the owner calls once per frame. No listener is ever called from a request.
//
// Echo: a property set is sent to the room and reported back to every player of the room, the
// setter included; the setter's own view (CurrentRoom(), LocalPlayer()) changes only when that
// report arrives. Reliable reports of one room (property changes, open and visible flags, events,
// players entering and leaving) reach every player in one order, the order the room took them in.
// Unreliable messages may arrive late, out of order, twice or never.
//
// A client must not be destroyed inside one of its own listener calls.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PropertyTable.h"
#include "Room.h"
#include "Value.h"

namespace rooms {

struct ConnectSettings {
  std::string AppId;
  std::string Region;
  std::string Protocol;
};

enum class ClientState {
  Disconnected,
  Connecting,
  ConnectedToMaster,  // connected, in no room: may join or create
  Joining,            // a join or create request is on its way
  Joined,             // in a room
  Leaving,            // LeaveRoom sent; OnLeftRoom comes in the next Service
  Disconnecting,      // Disconnect called; OnDisconnected comes in the next Service
};

enum class DisconnectCause {
  ByClientLogic,     // Disconnect() was called
  ConnectFailed,     // the cloud could not be reached or refused the connection
  ServerDisconnect,  // the cloud dropped the connection
};

// A reliable room event as received.
struct RoomEvent {
  uint8_t Code = 0;
  int32_t SenderActorNumber = 0;
  Value Payload;
};

// Receives the client's reports; every method defaults to doing nothing.
class ClientListener {
 public:
  virtual ~ClientListener() = default;

  // The connection to the cloud stands; the client may join or create a room.
  virtual void OnConnectedToMaster() {}
  // Any end of the connection, a failed connect included. The client is Disconnected.
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  // The room this client asked for exists; OnJoinedRoom follows at once.
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(const std::string& /*reason*/) {}
  // The client is in the room (after a random join or its own create); CurrentRoom() is filled.
  virtual void OnJoinedRoom() {}
  // No open, visible, not-full room matched. The client is back to ConnectedToMaster.
  virtual void OnJoinRandomFailed(const std::string& /*reason*/) {}
  // LeaveRoom took effect; the client is ConnectedToMaster again.
  virtual void OnLeftRoom() {}

  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  // `player` is the departed player as last known; the room no longer lists it.
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  // The master client changed because the previous one left.
  virtual void OnMasterClientSwitched(int32_t /*newMasterActorNumber*/) {}
  // `changed` holds the keys of one set request, already applied to CurrentRoom().
  virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*target*/, const PropertyTable& /*changed*/) {}
  virtual void OnEvent(const RoomEvent& /*event*/) {}
  // The bytes are valid only during the call.
  virtual void OnUnreliableMessage(int32_t /*senderActorNumber*/, std::span<const uint8_t> /*bytes*/) {}
};

class Client {
 public:
  // SendUnreliable's target meaning every other player of the room.
  static constexpr int32_t AllOtherPlayers = 0;

  virtual ~Client() = default;
  Client() = default;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Listeners are called in the order they were added. One removed during a report is not called
  // again; one added during a report hears the next report on.
  void AddListener(ClientListener& listener);
  void RemoveListener(ClientListener& listener);

  // From Disconnected only. Outcome: OnConnectedToMaster, or OnDisconnected(ConnectFailed).
  virtual bool Connect(const ConnectSettings& settings) = 0;
  // From any state but Disconnected and Disconnecting. Leaves the room (the others hear
  // OnPlayerLeftRoom), drops every report still on its way, and reports
  // OnDisconnected(ByClientLogic) in the next Service.
  virtual bool Disconnect() = 0;

  // From ConnectedToMaster. Joins the oldest room that is open, visible and not full and whose
  // lobby-visible properties hold every expected key with an equal value (an expected key that
  // is not lobby-visible in a room never matches it). An empty table matches any such room.
  // Outcome: OnJoinedRoom, or OnJoinRandomFailed.
  virtual bool JoinRandomRoom(const PropertyTable& expected) = 0;
  // From ConnectedToMaster. Outcome: OnCreatedRoom then OnJoinedRoom, or OnCreateRoomFailed.
  virtual bool CreateRoom(const RoomOptions& options) = 0;
  // From Joined. Outcome: OnLeftRoom; the others hear OnPlayerLeftRoom.
  virtual bool LeaveRoom() = 0;

  // From Joined. Sends the table as one change (no expected values); every player of the room,
  // this one included, gets it back as one OnRoomPropertiesUpdate.
  virtual bool SetRoomProperties(const PropertyTable& changes) = 0;
  // From Joined: for this client's own player, or, on the master client, for any player of the
  // room as this client sees it. A change for a player who has left meanwhile is dropped by the
  // room, and so is one for another player from a client that is no longer the master there.
  virtual bool SetPlayerProperties(int32_t actorNumber, const PropertyTable& changes) = 0;
  // From Joined. A closed room keeps its players but takes no new ones; an invisible room is
  // never found by a random join. The flags change in the view when the room reports them back
  // (no property callback).
  virtual bool SetRoomOpen(bool open) = 0;
  virtual bool SetRoomVisible(bool visible) = 0;

  // From Joined. Reliable, to every player of the room the sender included, in the room's order.
  virtual bool RaiseEvent(uint8_t code, const Value& payload) = 0;
  // From Joined. To one player of the room, or to every other player (AllOtherPlayers); may be
  // late, reordered, duplicated or lost. A target not in the room drops the message.
  virtual bool SendUnreliable(std::span<const uint8_t> bytes, int32_t targetActorNumber = AllOtherPlayers) = 0;

  // Delivers every report that has arrived (that was due by the time this call began) and calls
  // the listeners for each, in arrival order.
  virtual void Service() = 0;

  virtual ClientState State() const = 0;
  bool IsConnected() const {
    ClientState s = State();
    return s != ClientState::Disconnected && s != ClientState::Connecting && s != ClientState::Disconnecting;
  }
  bool InRoom() const { return State() == ClientState::Joined; }

  // This client's view of its room: nullptr unless Joined. Valid until the next Service.
  virtual const Room* CurrentRoom() const = 0;
  // This client's own player in CurrentRoom(): nullptr unless Joined. Valid until the next Service.
  virtual const Player* LocalPlayer() const = 0;
  // Clears this client's copy of its own player's properties. The room keeps the values; later
  // reports of changes fill the copy again, key by key.
  virtual void ForgetLocalPlayerProperties() = 0;

  // 0 unless Joined.
  int32_t LocalActorNumber() const {
    const Player* p = LocalPlayer();
    return p != nullptr ? p->ActorNumber : 0;
  }
  // True when this client's player has the lowest actor number present in its view of the room.
  bool IsMasterClient() const {
    const Room* room = CurrentRoom();
    return room != nullptr && room->MasterActorNumber() == LocalActorNumber();
  }

 protected:
  // Calls `call(listener)` on every listener, as AddListener describes.
  template <class F>
  void ForEachListener(F&& call) {
    ++dispatchDepth_;
    const size_t count = listeners_.size();  // listeners added meanwhile wait for the next report
    for (size_t i = 0; i < count; ++i)
      if (listeners_[i] != nullptr) call(*listeners_[i]);
    if (--dispatchDepth_ == 0) std::erase(listeners_, nullptr);
  }

 private:
  std::vector<ClientListener*> listeners_;  // nullptr: removed during a report
  int dispatchDepth_ = 0;
};

}  // namespace rooms
