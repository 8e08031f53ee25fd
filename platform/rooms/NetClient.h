#pragma once
// The rooms client over the network: a Client that talks to krothals-relay over ENet (the
// messages of RelayWire.h). Everything moves only inside Service(): sends are flushed there, and
// what has arrived is read first and then reported, so that what a listener's requests cause
// waits for a later Service.
//
// Connect resolves the relay's address, reads the token file and opens the connection; the
// outcome is OnConnectedToMaster once the relay took the token, else OnDisconnected(
// ConnectFailed): a bad address or token file, a refused token, no answer within the connect
// time-out. A connection lost later is OnDisconnected(ServerDisconnect). No call waits.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Client.h"
#include "RelayWire.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace rooms {

struct NetClientSettings {
  std::string RelayAddress;      // "HOST:PORT"
  std::string TokenFile;         // a file holding the relay's token (trailing white space ignored);
                                 // empty: no token (only a relay run with --insecure-dev takes it)
  double ConnectTimeout = 30.0;  // seconds from Connect to the relay's welcome
  double KeepAlive = 1.0;        // seconds without a send after which a ping goes out
};

class NetClient final : public Client {
 public:
  explicit NetClient(NetClientSettings settings);
  ~NetClient() override;

  bool Connect(const ConnectSettings& settings) override;
  bool Disconnect() override;
  bool JoinRandomRoom(const PropertyTable& expected) override;
  bool CreateRoom(const RoomOptions& options) override;
  bool LeaveRoom() override;
  bool SetRoomProperties(const PropertyTable& changes) override;
  bool SetPlayerProperties(int32_t actorNumber, const PropertyTable& changes) override;
  bool SetRoomOpen(bool open) override;
  bool SetRoomVisible(bool visible) override;
  bool RaiseEvent(uint8_t code, const Value& payload) override;
  bool SendUnreliable(std::span<const uint8_t> bytes, int32_t targetActorNumber = AllOtherPlayers) override;
  void Service() override;

  ClientState State() const override { return state_; }
  const Room* CurrentRoom() const override { return state_ == ClientState::Joined ? &room_ : nullptr; }
  const Player* LocalPlayer() const override {
    return state_ == ClientState::Joined ? room_.FindPlayer(actorNumber_) : nullptr;
  }
  void ForgetLocalPlayerProperties() override;

  // Why the last connection ended or failed ("" while none did).
  const std::string& LastError() const { return lastError_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Arrival {
    enum Kind { Connected, Packet, Lost } What = Packet;
    uint8_t Channel = 0;
    _ENetPacket* Held = nullptr;  // the received packet, owned until reported
    std::span<const uint8_t> Bytes;
  };

  bool send(const wire::Request& request);
  bool sendBytes(const std::vector<uint8_t>& bytes, uint8_t channel);
  void close();
  void fail(DisconnectCause cause, std::string reason);
  void arrived(Arrival& a);
  void handle(const wire::Report& report);
  void handle(const RoomReport& report);
  Player* findPlayer(int32_t actorNumber);
  bool joined() const { return state_ == ClientState::Joined; }

  NetClientSettings settings_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  uint64_t connection_ = 0;  // counts connections; reports of an earlier one are dropped
  std::string token_;
  bool transportUp_ = false;  // ENet connected (the Hello went out)
  Clock::time_point deadline_;
  Clock::time_point lastSend_;
  std::deque<DisconnectCause> localReports_;  // disconnects to report in the next Service
  std::string lastError_;

  ClientState state_ = ClientState::Disconnected;
  Room room_;
  uint64_t roomId_ = 0;
  int32_t actorNumber_ = 0;
  std::vector<uint8_t> scratch_;
};

}  // namespace rooms
