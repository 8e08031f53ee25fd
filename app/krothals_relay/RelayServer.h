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
// Workers: each has its own ENet host on the one port (SO_REUSEPORT), so the kernel hands every
// client's datagrams to one worker, which owns that peer: it reads, checks and decodes what the
// peer sends, and it alone sends to it. The room rules are shared (one lock, taken once per batch
// of arrivals); what a worker's batch has for a peer of another worker goes into that worker's
// outbox, in the order the rules made it, and wakes it. Poll runs one round of every worker on
// the calling thread; Run gives each worker a thread of its own.
//
// Forwarded messages to a peer are held for at most the flush interval, or until they fill a
// datagram, so that the messages of several arrivals leave together (ENet packs all that is
// queued for a peer into as few datagrams as fit).
//
// A round handles at most RelayConfig::RoundEvents arrivals (what one read brings otherwise: up
// to 256 datagrams, a couple of milliseconds of work in a burst); the rest waits in ENet for the
// next round, which reads the socket only once it is all handled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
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
  int32_t Workers = 1;        // 1 to MaxWorkers
  // Seconds a forwarded message may wait for more to the same peer, so that they leave in one
  // datagram (on the steady clock); a datagram's worth goes at once. 0: everything goes out at
  // the end of the round it was made in.
  double FlushInterval = 0;
  // At most this many of ENet's events (arrivals) are handled in one round, the rest in the
  // next ones before the socket is read again; 0: all that one read brings (up to 256 datagrams).
  int32_t RoundEvents = 0;
  // Times where each forwarded message's time goes inside the relay (RelayServer::Timings); off,
  // nothing is timed.
  bool Timings = false;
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
constexpr int32_t MaxWorkers = 64;

// Durations in 10 µs buckets up to 100 ms (the last bucket takes the rest).
struct DurationHistogram {
  std::vector<uint64_t> Buckets = std::vector<uint64_t>(10001, 0);
  uint64_t Count = 0;
  void Add(int64_t ns);
  void Merge(const DurationHistogram& other);
  // The bucket's middle, in microseconds; 0 when empty.
  double PercentileUs(double p) const;
};

// Where the time goes on the relay's side (RelayConfig::Timings), on the steady clock.
struct RelayTimings {
  DurationHistogram Residence;  // a forwarded message: the read that handed it over to the flush that sent it
  DurationHistogram Handover;   // the same message for another worker's peer: that read to its worker's outbox swap
  DurationHistogram Work;       // a worker's round: from the wait's end to its flush
  DurationHistogram Period;     // from one round's wait end to the next's
  DurationHistogram LockWait;   // waiting for the shared rules' lock
  DurationHistogram LateWake;   // a wait for a due flush: how long after the deadline it returned
  uint64_t Reads = 0;           // rounds that read the socket
  uint64_t FullReads = 0;       // of those, rounds that stopped at ENet's 256 datagrams (more was waiting)
  uint64_t DatagramsRead = 0;
};

class RelayServer final : private rooms::RoomSink {
 public:
  explicit RelayServer(RelayConfig config, RateLimits rates = {});
  ~RelayServer() override;
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Binds the sockets; false and why when it cannot.
  bool Open(std::string& error);
  uint16_t Port() const { return port_; }

  // One round of every worker on the calling thread: waits up to `timeoutMs` for the first
  // arrival, handles all that arrived, checks the time-outs, sends what is due.
  void Poll(uint32_t timeoutMs = 0);
  // Every worker on a thread of its own (the first on the calling thread) until `stop` returns
  // true; it is asked every few milliseconds, from every worker's thread.
  void Run(const std::function<bool()>& stop);
  // Closes every connection and lets them go out; the rooms are gone. Not while Run runs.
  void Shutdown();

  struct Stats {
    int32_t Rooms = 0;
    int32_t Peers = 0;
    uint64_t Messages = 0;  // taken from peers since the start
    uint64_t Forwarded = 0;
    uint64_t Closed = 0;    // peers closed for a breach, a late token or silence
    uint64_t DatagramsIn = 0;   // UDP datagrams, as ENet counts them
    uint64_t DatagramsOut = 0;
    double CpuSeconds = 0;  // Run: the CPU time of the workers' threads, as of their last round
  };
  // From any thread.
  Stats Statistics() const;
  // What the workers timed (RelayConfig::Timings), all together. Not while Run runs.
  RelayTimings Timings() const;
  // Why the relay last closed a peer (tests, logs).
  std::string LastCloseReason() const;

 private:
  struct PeerState;
  struct Worker;
  struct Outgoing;
  struct Box;

  double now() const;
  Worker& ownerOf(rooms::PeerId id);
  void wait(std::span<Worker* const> workers, double seconds);
  void take(Worker& w);
  void handle(Worker& w);
  void drain(Worker& w);
  void release(PeerState& p, bool send);
  double secondsToFlush(const Worker& w) const;
  void runWorker(Worker& w, const std::function<bool()>& stop);
  void connected(Worker& w, _ENetPeer* peer);
  void received(Worker& w, _ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
  void gone(Worker& w, _ENetPeer* peer);
  void request(PeerState& p, const rooms::wire::Request& r);
  void closePeer(PeerState& p, const std::string& reason);
  void checkTimers(Worker& w);
  void publish(Worker& from);
  void stamp(Box& box) const;
  void queue(rooms::PeerId to, uint8_t kind, std::span<const uint8_t> bytes);
  void queueReport(rooms::PeerId to, const rooms::wire::Report& report);

  void Reliable(std::span<const rooms::PeerId> to, const rooms::RoomReport& report) override;
  void Unreliable(rooms::PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) override;
  void RoomOpened(const rooms::RoomRecord& room) override;
  void RoomClosed(const rooms::RoomRecord& room) override;

  RelayConfig config_;
  RateLimits rates_;
  uint16_t port_ = 0;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<int32_t> peerCount_{0};

  // The shared part, under `shared_`: the rules, the rooms' open times, the current batch's worker.
  mutable std::mutex shared_;
  rooms::RoomRules rules_;
  std::map<uint64_t, double> roomOpenedAt_;
  Worker* current_ = nullptr;  // whose arrivals are being handled (their sends are staged there)
  double batchTime_ = 0;       // the relay's clock when that batch was taken up
  std::vector<uint8_t> scratch_;
  std::string lastCloseReason_;
  double lastStatus_ = 0;
  uint64_t messagesAtLastStatus_ = 0;
};

}  // namespace relay
