#include "NetClient.h"

#include <enet/enet.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "RoomView.h"

namespace rooms {

namespace {

constexpr enet_uint32 kPeerTimeoutMinMs = 5000;   // ENet's own end of a silent connection
constexpr enet_uint32 kPeerTimeoutMaxMs = 15000;

}  // namespace

NetClient::NetClient(NetClientSettings settings) : settings_(std::move(settings)) { wire::InitializeEnet(); }

NetClient::~NetClient() {
  if (peer_ != nullptr) enet_peer_disconnect_now(peer_, 0);
  if (host_ != nullptr) enet_host_destroy(host_);
}

void NetClient::close() {
  if (host_ != nullptr) {
    if (peer_ != nullptr) {
      enet_peer_disconnect(peer_, 0);
      enet_host_flush(host_);
    }
    enet_host_destroy(host_);
  }
  host_ = nullptr;
  peer_ = nullptr;
  transportUp_ = false;
  ++connection_;
  room_ = Room{};
  roomId_ = 0;
  actorNumber_ = 0;
}

void NetClient::fail(DisconnectCause cause, std::string reason) {
  lastError_ = std::move(reason);
  close();
  state_ = ClientState::Disconnected;
  ForEachListener([&](ClientListener& l) { l.OnDisconnected(cause); });
}

bool NetClient::Connect(const ConnectSettings&) {
  if (state_ != ClientState::Disconnected) return false;
  state_ = ClientState::Connecting;
  lastError_.clear();
  deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(std::max(0.0, settings_.ConnectTimeout)));
  // Every failure below is reported in the next Service, as a connect that the relay refused.
  auto failLater = [&](std::string reason) {
    lastError_ = std::move(reason);
    close();
    localReports_.push_back(DisconnectCause::ConnectFailed);
    return true;
  };
  std::string hostName;
  uint16_t port = 0;
  if (!wire::ParseHostPort(settings_.RelayAddress, hostName, port))
    return failLater("relay address is not HOST:PORT: " + settings_.RelayAddress);
  std::string error;
  token_.clear();  // no token file: a relay that checks tokens refuses the connection
  if (!settings_.TokenFile.empty() && !wire::ReadTokenFile(settings_.TokenFile, token_, error)) return failLater(error);
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) return failLater("cannot resolve " + hostName);
  address.port = port;
  host_ = enet_host_create(nullptr, 1, wire::ChannelCount, 0, 0);
  if (host_ == nullptr) return failLater("cannot open a socket");
  host_->maximumPacketSize = wire::MaxReportBytes;
  peer_ = enet_host_connect(host_, &address, wire::ChannelCount, 0);
  if (peer_ == nullptr) return failLater("cannot start the connection");
  enet_peer_timeout(peer_, 0, kPeerTimeoutMinMs, kPeerTimeoutMaxMs);

  enet_host_flush(host_);
  lastSend_ = Clock::now();
  return true;
}

bool NetClient::Disconnect() {
  if (state_ == ClientState::Disconnected || state_ == ClientState::Disconnecting) return false;
  close();  // the relay takes the player out of its room when the disconnect arrives
  localReports_.clear();
  localReports_.push_back(DisconnectCause::ByClientLogic);
  state_ = ClientState::Disconnecting;
  return true;
}

bool NetClient::sendBytes(const std::vector<uint8_t>& bytes, uint8_t channel) {
  if (peer_ == nullptr || !transportUp_) return false;
  const enet_uint32 flags = channel == wire::ReliableChannel
                                ? ENET_PACKET_FLAG_RELIABLE
                                : ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer_, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  lastSend_ = Clock::now();
  return true;
}

// Requests the relay would refuse as too large are refused here, so an honest client is never closed.
bool NetClient::send(const wire::Request& request) {
  wire::Encode(request, scratch_);
  if (scratch_.size() > wire::MaxRequestBytes) return false;
  return sendBytes(scratch_, wire::ReliableChannel);
}

bool NetClient::JoinRandomRoom(const PropertyTable& expected) {
  if (state_ != ClientState::ConnectedToMaster || !send(wire::JoinRandomRequest{expected})) return false;
  state_ = ClientState::Joining;
  return true;
}

bool NetClient::CreateRoom(const RoomOptions& options) {
  if (state_ != ClientState::ConnectedToMaster || !send(wire::CreateRequest{options})) return false;
  state_ = ClientState::Joining;
  return true;
}

bool NetClient::LeaveRoom() {
  if (!joined() || !send(wire::LeaveRequest{})) return false;
  state_ = ClientState::Leaving;
  return true;
}

bool NetClient::SetRoomProperties(const PropertyTable& changes) {
  return joined() && send(wire::RoomPropsRequest{changes});
}

bool NetClient::SetPlayerProperties(int32_t actorNumber, const PropertyTable& changes) {
  if (!joined() || room_.FindPlayer(actorNumber) == nullptr) return false;
  if (actorNumber != actorNumber_ && room_.MasterActorNumber() != actorNumber_) return false;
  return send(wire::PlayerPropsRequest{actorNumber, changes});
}

bool NetClient::SetRoomOpen(bool open) { return joined() && send(wire::RoomOpenRequest{open}); }

bool NetClient::SetRoomVisible(bool visible) { return joined() && send(wire::RoomVisibleRequest{visible}); }

bool NetClient::RaiseEvent(uint8_t code, const Value& payload) {
  return joined() && send(wire::EventRequest{code, payload});
}

bool NetClient::SendUnreliable(std::span<const uint8_t> bytes, int32_t target) {
  if (!joined()) return false;
  if (target != AllOtherPlayers && room_.FindPlayer(target) == nullptr) return false;
  wire::EncodeUnreliable(target, bytes, scratch_);
  if (scratch_.size() > wire::MaxRequestBytes) return false;
  return sendBytes(scratch_, wire::UnreliableChannel);
}

void NetClient::ForgetLocalPlayerProperties() {
  if (Player* p = findPlayer(actorNumber_)) p->Properties.Clear();
}

Player* NetClient::findPlayer(int32_t actorNumber) {
  for (Player& p : room_.Players)
    if (p.ActorNumber == actorNumber) return &p;
  return nullptr;
}

void NetClient::Service() {
  // Disconnects decided locally come first; what follows them belongs to no connection.
  while (!localReports_.empty()) {
    const DisconnectCause cause = localReports_.front();
    localReports_.pop_front();
    state_ = ClientState::Disconnected;
    ForEachListener([&](ClientListener& l) { l.OnDisconnected(cause); });
  }
  if (host_ == nullptr) return;

  // Everything that has arrived, read before any of it is reported.
  std::vector<Arrival> arrivals;
  ENetEvent event;
  while (host_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
    Arrival a;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: a.What = Arrival::Connected; break;
      case ENET_EVENT_TYPE_DISCONNECT: a.What = Arrival::Lost; break;
      case ENET_EVENT_TYPE_RECEIVE:
        a.Channel = event.channelID;
        a.Held = event.packet;  // kept, not copied, until it is reported
        a.Bytes = std::span<const uint8_t>(event.packet->data, event.packet->dataLength);
        break;
      default: continue;
    }
    const bool lost = a.What == Arrival::Lost;
    arrivals.push_back(std::move(a));
    if (lost) break;  // the peer is gone: nothing more comes on it
  }
  const uint64_t connection = connection_;
  for (Arrival& a : arrivals) {
    if (connection_ == connection) arrived(a);  // once a listener disconnected, the rest is dropped
    if (a.Held != nullptr) enet_packet_destroy(a.Held);
  }
  if (connection_ != connection || host_ == nullptr) return;

  const auto now = Clock::now();
  if (state_ == ClientState::Connecting && now >= deadline_) {
    fail(DisconnectCause::ConnectFailed, "the relay did not answer in time");
    return;
  }
  if (transportUp_ && now - lastSend_ >= std::chrono::duration<double>(settings_.KeepAlive)) {
    wire::Encode(wire::Request{wire::Ping{}}, scratch_);
    sendBytes(scratch_, wire::ReliableChannel);
  }
  enet_host_flush(host_);
}

void NetClient::arrived(Arrival& a) {
  switch (a.What) {
    case Arrival::Connected: {
      transportUp_ = true;
      // ENet's throttle drops unreliable packets when round trips vary; the session's inputs are
      // small and each one lost costs a re-simulation, so nothing is dropped on purpose.
      enet_peer_throttle_configure(peer_, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
      wire::Encode(wire::Request{wire::Hello{wire::Version, token_}}, scratch_);
      sendBytes(scratch_, wire::ReliableChannel);
      return;
    }
    case Arrival::Lost:
      peer_ = nullptr;  // ENet has let it go
      if (state_ == ClientState::Connecting)
        fail(DisconnectCause::ConnectFailed, lastError_.empty() ? "the relay could not be reached" : lastError_);
      else
        fail(DisconnectCause::ServerDisconnect, lastError_.empty() ? "the relay ended the connection" : lastError_);
      return;
    case Arrival::Packet: break;
  }
  if (a.Channel == wire::UnreliableChannel) {
    auto m = wire::DecodeUnreliableFrom(a.Bytes);
    // One that outruns the join report, or belongs to a room left since, is lost.
    if (!m || !joined() || m->RoomId != roomId_) return;
    ForEachListener([&](ClientListener& l) { l.OnUnreliableMessage(m->Actor, m->Bytes); });
    return;
  }
  auto report = wire::DecodeReport(a.Bytes);
  if (!report) {
    fail(state_ == ClientState::Connecting ? DisconnectCause::ConnectFailed : DisconnectCause::ServerDisconnect,
         "the relay sent a message that does not decode");
    return;
  }
  handle(*report);
}

void NetClient::handle(const wire::Report& report) {
  if (std::holds_alternative<wire::Welcome>(report)) {
    if (state_ != ClientState::Connecting) return;
    state_ = ClientState::ConnectedToMaster;
    ForEachListener([](ClientListener& l) { l.OnConnectedToMaster(); });
  } else if (const auto* refused = std::get_if<wire::Refused>(&report)) {
    // The relay closes the connection after this; the reason names the report.
    lastError_ = "the relay refused: " + refused->Reason;
  } else if (std::holds_alternative<wire::LeftReport>(report)) {
    if (state_ != ClientState::Leaving) return;
    state_ = ClientState::ConnectedToMaster;
    room_ = Room{};
    roomId_ = 0;
    actorNumber_ = 0;
    ForEachListener([](ClientListener& l) { l.OnLeftRoom(); });
  } else {
    handle(std::get<RoomReport>(report));
  }
}

void NetClient::handle(const RoomReport& report) {
  if (const auto* m = std::get_if<JoinOutcome>(&report)) {
    if (state_ != ClientState::Joining) return;
    room_ = m->Snapshot;
    roomId_ = m->RoomId;
    actorNumber_ = m->ActorNumber;
    state_ = ClientState::Joined;
    if (m->Created) ForEachListener([](ClientListener& l) { l.OnCreatedRoom(); });
    if (joined()) ForEachListener([](ClientListener& l) { l.OnJoinedRoom(); });
  } else if (const auto* m = std::get_if<JoinFailed>(&report)) {
    if (state_ != ClientState::Joining) return;
    state_ = ClientState::ConnectedToMaster;
    if (m->Create)
      ForEachListener([&](ClientListener& l) { l.OnCreateRoomFailed(m->Reason); });
    else
      ForEachListener([&](ClientListener& l) { l.OnJoinRandomFailed(m->Reason); });
  } else {
    // A report of the room this client is in (dropped when it has left, or is leaving, that room).
    auto forEachListener = [this](auto&& call) { this->ForEachListener(call); };
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          if constexpr (!std::is_same_v<M, JoinOutcome> && !std::is_same_v<M, JoinFailed>)
            ApplyToRoomView(room_, m, forEachListener, [this] { return joined(); });
        },
        report);
  }
}

}  // namespace rooms
