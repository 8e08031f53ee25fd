#include "app/krothals_relay/RelayServer.h"

#include <enet/enet.h>
#include <fmt/core.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace relay {

using rooms::PeerId;
using rooms::Verdict;
namespace wire = rooms::wire;

struct RelayServer::PeerState {
  PeerId Id = 0;
  ENetPeer* Peer = nullptr;
  bool Welcomed = false;
  bool Closing = false;
  double ConnectedAt = 0;
  double LastHeard = 0;
  double ClosingSince = 0;
  // Token buckets: what the peer may still send now.
  double Messages = 0;
  double Bytes = 0;
  double Refilled = 0;
};

namespace {

// A closed peer that does not finish its disconnect within this many seconds is let go.
constexpr double kClosingGrace = 3.0;
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;
constexpr double kTimerInterval = 0.1;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PeerId IdOf(ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data)); }

// The peers whose datagrams announced a packet over the host's limit, for the Poll running on
// this thread (ENet's intercept has no user data of its own).
thread_local std::vector<PeerId>* tOversized = nullptr;

// ENet drops a fragment of a packet over its limit without a word, and the sender repeats it
// until the connection times out. Every datagram's fragment totals are read here first, with
// ENet's own header layout, so that such a sender is closed at once. Always 0: ENet goes on to
// handle the datagram as it would.
int FindOversized(ENetHost* host, ENetEvent*) {
  if (tOversized == nullptr || host->receivedDataLength < 2) return 0;
  const enet_uint8* data = host->receivedData;
  const enet_uint8* end = data + host->receivedDataLength;
  enet_uint16 peerId = 0;
  std::memcpy(&peerId, data, sizeof peerId);
  peerId = ENET_NET_TO_HOST_16(peerId);
  const unsigned flags = peerId & ENET_PROTOCOL_HEADER_FLAG_MASK;
  const unsigned session = (peerId & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
  peerId &= ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 || peerId >= host->peerCount) return 0;
  ENetPeer* peer = &host->peers[peerId];
  if (peer->data == nullptr || peer->address.host != host->receivedAddress.host ||
      peer->address.port != host->receivedAddress.port || session != peer->incomingSessionID)
    return 0;
  const enet_uint8* at = data + ((flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                                  : sizeof(enet_uint16));
  while (at + sizeof(ENetProtocolCommandHeader) <= end) {
    ENetProtocol command;
    const enet_uint8 number = at[0] & ENET_PROTOCOL_COMMAND_MASK;
    const size_t size = number < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(number) : 0;
    if (size == 0 || static_cast<size_t>(end - at) < size) return 0;
    std::memcpy(&command, at, size);
    at += size;
    size_t dataLength = 0;
    switch (number) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: dataLength = ENET_NET_TO_HOST_16(command.sendReliable.dataLength); break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: dataLength = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength); break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: dataLength = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength); break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        if (ENET_NET_TO_HOST_32(command.sendFragment.totalLength) > host->maximumPacketSize) {
          tOversized->push_back(IdOf(peer));
          return 0;
        }
        dataLength = ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
        break;
      default: break;
    }
    if (static_cast<size_t>(end - at) < dataLength) return 0;
    at += dataLength;
  }
  return 0;
}

}  // namespace

RelayServer::RelayServer(RelayConfig config, RateLimits rates)
    : config_(std::move(config)),
      rates_(rates),
      rules_(*this, rooms::RoomLimits{18, config_.MaxRooms, true}) {
  wire::InitializeEnet();
}

RelayServer::~RelayServer() {
  if (host_ != nullptr) enet_host_destroy(host_);
}

double RelayServer::now() const { return config_.Clock ? config_.Clock() : SteadySeconds(); }

bool RelayServer::Open(std::string& error) {
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, config_.BindHost.c_str()) != 0) {
    error = "--bind: not an IPv4 address: " + config_.BindHost;
    return false;
  }
  address.port = config_.Port;
  const size_t peers = static_cast<size_t>(std::clamp(config_.MaxPeers, 1, 4095));
  host_ = enet_host_create(&address, peers, wire::ChannelCount, 0, 0);
  if (host_ == nullptr) {
    error = fmt::format("cannot listen on {}:{}", config_.BindHost, config_.Port);
    return false;
  }
  // Every player of every room sends at the start of its frame: the bursts need room in the
  // socket's buffers (the system caps the size at its maximum).
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  host_->maximumPacketSize = wire::MaxMessageBytes;
  host_->maximumWaitingData = MaxWaitingData;
  host_->intercept = FindOversized;
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  port_ = bound.port;
  lastStatus_ = now();
  return true;
}

RelayServer::PeerState* RelayServer::find(PeerId id) {
  auto it = peerIndex_.find(id);
  return it == peerIndex_.end() ? nullptr : it->second;
}

void RelayServer::Poll(uint32_t timeoutMs) {
  if (host_ == nullptr) return;
  // ENet bundles what is queued for a peer into as few datagrams as fit, at each flush. So
  // everything that has arrived is handled before anything goes out: enet_host_service reads the
  // socket (it flushes first, when nothing is queued yet), enet_host_check_events hands out the
  // rest of what it read, and one flush at the end sends each peer all its forwarded messages
  // of this round together.
  oversized_.clear();
  tOversized = &oversized_;
  ENetEvent event;
  int got = enet_host_service(host_, &event, timeoutMs);
  while (got > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: connected(event.peer); break;
      case ENET_EVENT_TYPE_DISCONNECT: gone(event.peer); break;
      case ENET_EVENT_TYPE_RECEIVE:
        received(event.peer, event.channelID,
                 std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
        enet_packet_destroy(event.packet);
        break;
      default: break;
    }
    got = enet_host_check_events(host_, &event);
  }
  tOversized = nullptr;
  for (PeerId id : oversized_)
    if (PeerState* p = find(id); p != nullptr) closePeer(*p, "message over the size limit");
  checkTimers();
  enet_host_flush(host_);
}

void RelayServer::connected(ENetPeer* peer) {
  auto owned = std::make_unique<PeerState>();
  PeerState* p = owned.get();
  p->Id = nextPeer_++;
  p->Peer = peer;
  p->ConnectedAt = p->LastHeard = p->Refilled = now();
  p->Messages = rates_.MessageBurst;
  p->Bytes = rates_.ByteBurst;
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(p->Id));
  // The relay's own time-out decides about silent peers; ENet's only ends dead connections.
  enet_peer_timeout(peer, 0, 5000, 15000);
  // Forwarded unreliable messages are never dropped by ENet's throttle (see NetClient).
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  peerIndex_[p->Id] = p;
  peers_[p->Id] = std::move(owned);
}

void RelayServer::gone(ENetPeer* peer) {
  PeerState* p = find(IdOf(peer));
  if (p == nullptr) return;
  rules_.Leave(p->Id);
  peerIndex_.erase(p->Id);
  peers_.erase(p->Id);
  peer->data = nullptr;
}

void RelayServer::closePeer(PeerState& p, const std::string& reason) {
  if (p.Closing) return;
  p.Closing = true;
  p.ClosingSince = now();
  ++stats_.Closed;
  lastCloseReason_ = reason;
  rules_.Leave(p.Id);  // the room goes on without it
  wire::Encode(wire::Report{wire::Refused{reason}}, scratch_);
  sendTo(p, scratch_, wire::ReliableChannel);
  enet_peer_disconnect_later(p.Peer, 0);
}

void RelayServer::received(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
  PeerState* found = find(IdOf(peer));
  if (found == nullptr || found->Closing) return;
  PeerState& p = *found;
  ++stats_.Messages;
  const double t = now();
  p.LastHeard = t;
  // Refill, then spend: a flood empties the buckets and closes the peer.
  const double dt = std::max(0.0, t - p.Refilled);
  p.Refilled = t;
  p.Messages = std::min(rates_.MessageBurst, p.Messages + dt * rates_.MessagesPerSecond) - 1;
  p.Bytes = std::min(rates_.ByteBurst, p.Bytes + dt * rates_.BytesPerSecond) - static_cast<double>(bytes.size());
  if (p.Messages < 0 || p.Bytes < 0) return closePeer(p, "more messages than the rate limit allows");
  if (bytes.size() > wire::MaxRequestBytes) return closePeer(p, "message over the size limit");

  if (!p.Welcomed) {
    auto hello = channel == wire::ReliableChannel ? wire::DecodeRequest(bytes) : std::nullopt;
    const auto* h = hello ? std::get_if<wire::Hello>(&*hello) : nullptr;
    if (h == nullptr) return closePeer(p, "the first message must be the token");
    if (h->ProtocolVersion != wire::Version) return closePeer(p, "protocol version " + std::to_string(h->ProtocolVersion));
    if (!config_.Token.empty() && !wire::ConstantTimeEqual(h->Token, config_.Token))
      return closePeer(p, "wrong token");
    p.Welcomed = true;
    wire::Encode(wire::Report{wire::Welcome{}}, scratch_);
    sendTo(p, scratch_, wire::ReliableChannel);
    return;
  }
  if (channel == wire::UnreliableChannel) {
    auto m = wire::DecodeUnreliable(bytes);
    if (!m) return closePeer(p, "malformed unreliable message");
    rules_.SendUnreliable(p.Id, m->Actor, m->Bytes);
    return;
  }
  auto r = wire::DecodeRequest(bytes);
  if (!r) return closePeer(p, "malformed message");
  if (std::holds_alternative<wire::CreateRequest>(*r) && bytes.size() > MaxCreateBytes)
    return closePeer(p, "create request over the size limit");
  request(p, *r);
}

void RelayServer::request(PeerState& p, const wire::Request& r) {
  const PeerId id = p.Id;
  Verdict v = Verdict::Done;
  const char* what = "";
  std::visit(
      [&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, wire::Hello>) {
          v = Verdict::Breach, what = "a second token";
        } else if constexpr (std::is_same_v<T, wire::JoinRandomRequest>) {
          v = rules_.JoinRandom(id, m.Expected), what = "join while in a room";
        } else if constexpr (std::is_same_v<T, wire::CreateRequest>) {
          v = rules_.Create(id, m.Options), what = "create while in a room, or a property type the rooms do not use";
        } else if constexpr (std::is_same_v<T, wire::LeaveRequest>) {
          rules_.Leave(id);
          wire::Encode(wire::Report{wire::LeftReport{}}, scratch_);
          sendTo(p, scratch_, wire::ReliableChannel);
        } else if constexpr (std::is_same_v<T, wire::RoomPropsRequest>) {
          v = rules_.SetRoomProperties(id, m.Changes), what = "room properties only the master may write";
        } else if constexpr (std::is_same_v<T, wire::PlayerPropsRequest>) {
          v = rules_.SetPlayerProperties(id, m.Actor, m.Changes), what = "another player's properties, or of a type the rooms do not use";
        } else if constexpr (std::is_same_v<T, wire::RoomOpenRequest>) {
          v = rules_.SetRoomOpen(id, m.Open), what = "the open flag from a player who is not the master";
        } else if constexpr (std::is_same_v<T, wire::RoomVisibleRequest>) {
          v = rules_.SetRoomVisible(id, m.Visible), what = "the visible flag";
        } else if constexpr (std::is_same_v<T, wire::EventRequest>) {
          v = rules_.RaiseEvent(id, m.Code, m.Payload), what = "an event code or payload the rooms do not use";
        }
      },
      r);
  if (v == Verdict::Breach) closePeer(p, what);
}

void RelayServer::checkTimers() {
  const double t = now();
  // Ten looks a second are enough for windows of seconds; a busy relay polls far more often.
  if (t - lastTimerCheck_ < kTimerInterval && t >= lastTimerCheck_) return;
  lastTimerCheck_ = t;
  std::vector<PeerState*> late, silent, stuck;
  for (auto& [id, owned] : peers_) {
    PeerState* p = owned.get();
    if (p->Closing) {
      if (t - p->ClosingSince >= kClosingGrace) stuck.push_back(p);
    } else if (!p->Welcomed && t - p->ConnectedAt > config_.TokenWindow) {
      late.push_back(p);
    } else if (p->Welcomed && t - p->LastHeard > config_.PeerTimeout) {
      silent.push_back(p);
    }
  }
  for (PeerState* p : late) closePeer(*p, "no token in time");
  for (PeerState* p : silent) closePeer(*p, "silent for longer than the peer time-out");
  for (PeerState* p : stuck) {
    ENetPeer* peer = p->Peer;
    gone(peer);
    enet_peer_reset(peer);  // no disconnect event follows a reset
  }
  if (config_.StatusLog && config_.StatusInterval > 0 && t - lastStatus_ >= config_.StatusInterval) {
    const double rate = static_cast<double>(stats_.Messages - messagesAtLastStatus_) / (t - lastStatus_);
    config_.StatusLog(fmt::format("krothals-relay: rooms {}, peers {}, messages/s {:.0f}", rules_.RoomCount(),
                                  peers_.size(), rate));
    lastStatus_ = t;
    messagesAtLastStatus_ = stats_.Messages;
  }
}

void RelayServer::sendTo(PeerState& p, std::span<const uint8_t> bytes, uint8_t channel) {
  const enet_uint32 flags = channel == wire::ReliableChannel
                                ? ENET_PACKET_FLAG_RELIABLE
                                : ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet != nullptr && enet_peer_send(p.Peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void RelayServer::Reliable(std::span<const PeerId> to, const rooms::RoomReport& report) {
  wire::Encode(wire::Report{report}, scratch_);
  // One packet for every receiver: ENet counts its references.
  ENetPacket* packet = enet_packet_create(scratch_.data(), scratch_.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return;
  for (PeerId id : to) {
    PeerState* p = find(id);
    if (p != nullptr && !p->Closing) enet_peer_send(p->Peer, wire::ReliableChannel, packet);
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RelayServer::Unreliable(PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) {
  PeerState* p = find(to);
  if (p == nullptr || p->Closing) return;
  // Encoded straight into the packet: no copy on the way.
  ENetPacket* packet = enet_packet_create(nullptr, wire::UnreliableFromHeaderBytes + bytes.size(),
                                          ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
  if (packet == nullptr) return;
  wire::EncodeUnreliableFrom(roomId, senderActor, bytes, std::span<uint8_t>(packet->data, packet->dataLength));
  if (enet_peer_send(p->Peer, wire::UnreliableChannel, packet) != 0) enet_packet_destroy(packet);
  ++stats_.Forwarded;
}

void RelayServer::RoomOpened(const rooms::RoomRecord& room) {
  roomOpenedAt_[room.Id] = now();
  if (config_.RoomLog)
    config_.RoomLog(nlohmann::json{{"event", "room_start"}, {"room", room.State.Name}, {"max_players", room.State.MaxPlayers}}
                        .dump());
}

void RelayServer::RoomClosed(const rooms::RoomRecord& room) {
  const double opened = roomOpenedAt_[room.Id];
  roomOpenedAt_.erase(room.Id);
  if (config_.RoomLog)
    config_.RoomLog(nlohmann::json{{"event", "room_end"},
                                   {"room", room.State.Name},
                                   {"peak_players", room.PeakPlayers},
                                   {"started", room.Final},
                                   {"seconds", static_cast<int64_t>(now() - opened)}}
                        .dump());
}

void RelayServer::Shutdown() {
  if (host_ == nullptr) return;
  for (auto& [id, p] : peers_) {
    rules_.Leave(id);
    enet_peer_disconnect(p->Peer, 0);
  }
  // Lets the disconnects go out and their acknowledgements come back, briefly.
  ENetEvent event;
  const double until = SteadySeconds() + 0.5;
  while (!peers_.empty() && SteadySeconds() < until) {
    if (enet_host_service(host_, &event, 10) > 0) {
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) gone(event.peer);
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
  for (auto& [id, p] : peers_) enet_peer_reset(p->Peer);
  peers_.clear();
  peerIndex_.clear();
  enet_host_flush(host_);
}

RelayServer::Stats RelayServer::Statistics() const {
  Stats s = stats_;
  s.Rooms = rules_.RoomCount();
  s.Peers = static_cast<int32_t>(peers_.size());
  if (host_ != nullptr) {
    s.DatagramsIn = host_->totalReceivedPackets;
    s.DatagramsOut = host_->totalSentPackets;
  }
  return s;
}

}  // namespace relay
