#pragma once
// The relay: rooms between processes. It keeps the rooms by the shared rules (rooms::RoomRules,
// strict), takes requests from rooms::NetClient peers over ENet (platform/rooms/RelayWire.h),
// stamps each sender's actor on what it forwards, and never looks inside the players' messages.
//
// Peer checks: the first message must be the Hello with the relay's token, within the token
// window (compared in constant time; no token configured: every token is taken, insecure). A
// message over the request limit (also one that ENet itself refuses as over its packet limit,
// seen in the datagram's fragment totals), one that does not decode, a request against the strict room
// rules, or more messages or bytes than the rate limits allow closes that peer only: it leaves
// its room, the others hear it leave, everything else goes on. A peer silent for the peer
// time-out is dropped the same way.
//
// Single-threaded: Poll runs one round (receive, decide, send) on the calling thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rooms/RelayWire.h"
#include "platform/rooms/RoomRules.h"

struct _ENetHost;
struct _ENetPeer;

namespace relay {

struct RelayConfig {
  std::string BindHost = "0.0.0.0";
  uint16_t Port = 0;          // 0: a free port (see Port())
  std::string Token;          // empty: no token check (insecure, for development)
  int32_t MaxRooms = 1000;
  int32_t MaxPeers = 4000;    // at most 4095 (ENet's limit)
  double PeerTimeout = 5.0;   // seconds without a message before a peer is dropped
  double TokenWindow = 5.0;   // seconds from connecting to the Hello
  double StatusInterval = 10.0;
  // Seconds on a monotonic clock; the steady clock when empty (tests step their own).
  std::function<double()> Clock;
  // A JSON line per room that opens and closes; a status line every StatusInterval.
  std::function<void(const std::string&)> RoomLog;
  std::function<void(const std::string&)> StatusLog;
};

// Sustained and burst limits per peer, far above an honest peer of a full room at 60 frames a
// second (17 inputs, a marker table, the countdown and a spawn table or two a frame: under 3,000
// messages and 400 KB a second).
struct RateLimits {
  double MessagesPerSecond = 10000;
  double MessageBurst = 5000;
  double BytesPerSecond = 4.0 * 1024 * 1024;
  double ByteBurst = 2.0 * 1024 * 1024;
};

// A peer's waiting data (all that ENet holds for it, not one message): a full room's frame of
// input messages of the largest size plus one set-up record, with room to spare.
constexpr size_t MaxWaitingData = 32 * 8704;
// A create request is at most this large, so that a full room's snapshot fits one message.
constexpr size_t MaxCreateBytes = 4096;

class RelayServer final : private rooms::RoomSink {
 public:
  explicit RelayServer(RelayConfig config, RateLimits rates = {});
  ~RelayServer() override;
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Binds the socket; false and why when it cannot.
  bool Open(std::string& error);
  uint16_t Port() const { return port_; }

  // One round: waits up to `timeoutMs` for the first arrival, handles all that arrived, checks
  // the time-outs, sends.
  void Poll(uint32_t timeoutMs = 0);
  // Closes every connection and lets them go out; the rooms are gone.
  void Shutdown();

  struct Stats {
    int32_t Rooms = 0;
    int32_t Peers = 0;
    uint64_t Messages = 0;  // taken from peers since the start
    uint64_t Forwarded = 0;
    uint64_t Closed = 0;    // peers closed for a breach, a late token or silence
    uint64_t DatagramsIn = 0;   // UDP datagrams, as ENet counts them
    uint64_t DatagramsOut = 0;
  };
  Stats Statistics() const;
  // Why the relay last closed a peer (tests, logs).
  const std::string& LastCloseReason() const { return lastCloseReason_; }

 private:
  struct PeerState;

  double now() const;
  void connected(_ENetPeer* peer);
  void received(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
  void gone(_ENetPeer* peer);
  void request(PeerState& p, const rooms::wire::Request& r);
  void closePeer(PeerState& p, const std::string& reason);
  void checkTimers();
  void sendTo(PeerState& p, std::span<const uint8_t> bytes, uint8_t channel);
  PeerState* find(rooms::PeerId id);

  void Reliable(std::span<const rooms::PeerId> to, const rooms::RoomReport& report) override;
  void Unreliable(rooms::PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) override;
  void RoomOpened(const rooms::RoomRecord& room) override;
  void RoomClosed(const rooms::RoomRecord& room) override;

  RelayConfig config_;
  RateLimits rates_;
  rooms::RoomRules rules_;
  _ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  rooms::PeerId nextPeer_ = 1;
  std::map<rooms::PeerId, std::unique_ptr<PeerState>> peers_;  // in the order they came
  std::unordered_map<rooms::PeerId, PeerState*> peerIndex_;      // the same, for each message's look-up
  std::map<uint64_t, double> roomOpenedAt_;
  std::vector<uint8_t> scratch_;
  std::vector<rooms::PeerId> oversized_;  // announced a packet over ENet's limit this round
  Stats stats_;
  double lastStatus_ = 0;
  double lastTimerCheck_ = -1e9;
  uint64_t messagesAtLastStatus_ = 0;
  std::string lastCloseReason_;
};

}  // namespace relay
