#include "app/krothals_relay/RelayServer.h"

#include <enet/enet.h>
#include <fmt/core.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_map>
#include <utility>

namespace relay {

using rooms::PeerId;
using rooms::Verdict;
namespace wire = rooms::wire;

struct RelayServer::PeerState {
  PeerId Id = 0;
  ENetPeer* Peer = nullptr;
  Worker* Owner = nullptr;
  bool Welcomed = false;
  bool Closing = false;
  double ConnectedAt = 0;
  double LastHeard = 0;
  double ClosingSince = 0;
  // Token buckets: what the peer may still send now.
  double Messages = 0;
  double Bytes = 0;
  double Refilled = 0;
  // Forwarded messages held back for more to fill the datagram (a flush interval above 0).
  std::vector<ENetPacket*> Held;
  size_t HeldBytes = 0;
  std::chrono::steady_clock::time_point HeldSince{};
  bool InHolding = false;  // listed in its worker's Holding
  std::vector<int64_t> HeldRead;  // timings on: when each held message was read
};

// One message to one peer, its bytes in the box's arena.
struct RelayServer::Outgoing {
  PeerId To = 0;
  uint8_t Kind = 0;
  uint32_t Offset = 0;
  uint32_t Length = 0;
};

namespace {

// What an outgoing entry is.
enum : uint8_t {
  kReport,      // reliable, dropped once the peer is closing
  kLast,        // reliable, the close's reason: goes to a closing peer too
  kUnreliable,  // forwarded message, dropped once the peer is closing
  kDisconnect,  // after everything queued before it
};

// A closed peer that does not finish its disconnect within this many seconds is let go.
constexpr double kClosingGrace = 3.0;
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;
constexpr double kTimerInterval = 0.1;
// Run's longest wait between looks at its stop request.
constexpr double kRunWait = 0.005;

using Steady = std::chrono::steady_clock;

int64_t SteadyNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count(); }

double SteadySeconds() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A counter with one writer (its worker's thread), read from any thread.
void Bump(std::atomic<uint64_t>& counter, uint64_t by = 1) {
  counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

// The peers whose datagrams announced a packet over the host's limit, for the round running on
// this thread (ENet's intercept has no user data of its own).
thread_local std::vector<ENetPeer*>* tOversized = nullptr;

}  // namespace

// Entries in order over one arena of bytes.
struct RelayServer::Box {
  // Timings on: when and by which worker an entry's cause was read (one per entry).
  struct Stamp {
    int64_t ReadNs = 0;
    int32_t From = 0;
  };
  std::vector<Outgoing> Entries;
  std::vector<uint8_t> Bytes;
  std::vector<Stamp> Read;
  bool Empty() const { return Entries.empty(); }
  void Clear() {
    Entries.clear();
    Bytes.clear();
    Read.clear();
  }
  // Moves all of `from` behind what is here; `from` is left empty.
  void Take(Box& from) {
    if (Entries.empty()) {
      std::swap(Entries, from.Entries);
      std::swap(Bytes, from.Bytes);
      std::swap(Read, from.Read);
    } else {
      const auto base = static_cast<uint32_t>(Bytes.size());
      for (Outgoing e : from.Entries) {
        e.Offset += base;
        Entries.push_back(e);
      }
      Bytes.insert(Bytes.end(), from.Bytes.begin(), from.Bytes.end());
      Read.insert(Read.end(), from.Read.begin(), from.Read.end());
    }
    from.Clear();
  }
};

struct RelayServer::Worker {
  int32_t Index = 0;
  ENetHost* Host = nullptr;
  int WakeFd = -1;
  PeerId NextLocal = 0;

  // Only this worker's thread touches these.
  std::map<PeerId, std::unique_ptr<PeerState>> Peers;  // in the order they came
  std::unordered_map<PeerId, PeerState*> Index_;       // the same, for each send's look-up
  struct Arrival {
    ENetEventType Type = ENET_EVENT_TYPE_NONE;
    ENetPeer* Peer = nullptr;
    uint8_t Channel = 0;
    ENetPacket* Packet = nullptr;
  };
  std::vector<Arrival> Arrivals;
  bool Pending = false;  // ENet may hold events read in an earlier round
  std::vector<ENetPeer*> Oversized;  // announced a packet over ENet's limit this round
  std::vector<int32_t> ToWake;
  double LastTimerCheck = -1e9;
  Box Sending;
  std::vector<PeerId> Holding;  // peers with held messages, oldest first

  // What this worker's batch made, by receiving worker (under the shared lock).
  std::vector<Box> Staged;
  std::vector<uint32_t> SharedAt;  // Reliable: where this report's bytes are in each Staged box

  // What every worker made for this worker's peers, in the rules' order.
  std::mutex OutboxLock;
  Box Outbox;
  std::atomic<bool> HasMail{false};

  std::atomic<uint64_t> Messages{0}, Forwarded{0}, Closed{0}, DatagramsIn{0}, DatagramsOut{0};
  std::atomic<double> Cpu{0};

  // Timings on (RelayConfig::Timings) only.
  std::unique_ptr<RelayTimings> Timing;
  int64_t ReadNs = 0;            // when this round's read ended
  std::vector<int64_t> ToFlush;  // read times of the forwarded messages handed to ENet this round
};

namespace {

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
          tOversized->push_back(peer);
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
  for (auto& w : workers_) {
    for (auto& [id, p] : w->Peers) release(*p, false);
    if (w->Host != nullptr) enet_host_destroy(w->Host);
    if (w->WakeFd >= 0) ::close(w->WakeFd);
  }
}

double RelayServer::now() const { return config_.Clock ? config_.Clock() : SteadySeconds(); }

RelayServer::Worker& RelayServer::ownerOf(PeerId id) {
  return *workers_[static_cast<size_t>((id - 1) % static_cast<PeerId>(workers_.size()))];
}

bool RelayServer::Open(std::string& error) {
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, config_.BindHost.c_str()) != 0) {
    error = "--bind: not an IPv4 address: " + config_.BindHost;
    return false;
  }
  const int32_t count = std::clamp(config_.Workers, 1, MaxWorkers);
  const size_t peers = static_cast<size_t>(std::clamp(config_.MaxPeers, 1, 4095));
  uint16_t port = config_.Port;
  auto cannot = [&] {
    error = fmt::format("cannot listen on {}:{}", config_.BindHost, config_.Port);
    return false;
  };
  for (int32_t i = 0; i < count; ++i) {
    auto w = std::make_unique<Worker>();
    w->Index = i;
    // Created unbound, so that the workers' sockets can share the port before they bind.
    w->Host = enet_host_create(nullptr, peers, wire::ChannelCount, 0, 0);
    w->WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (w->Host == nullptr || w->WakeFd < 0) {
      workers_.push_back(std::move(w));
      return cannot();
    }
    ENetHost* host = w->Host;
    workers_.push_back(std::move(w));
    const int one = 1;
    if (count > 1 && ::setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) return cannot();
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(port);
    sin.sin_addr.s_addr = address.host;  // ENet keeps it in network order
    if (::bind(host->socket, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) return cannot();
    // Every player of every room sends at the start of its frame: the bursts need room in the
    // socket's buffers (the system caps the size at its maximum).
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    host->maximumPacketSize = wire::MaxMessageBytes;
    host->maximumWaitingData = MaxWaitingData;
    host->intercept = FindOversized;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;  // the others take the port the first one got
  }
  port_ = port;
  for (auto& w : workers_) {
    w->Staged.resize(workers_.size());
    w->SharedAt.resize(workers_.size());
    if (config_.Timings) w->Timing = std::make_unique<RelayTimings>();
  }
  lastStatus_ = now();
  return true;
}

void RelayServer::wait(std::span<Worker* const> workers, double seconds) {
  std::vector<pollfd> fds;
  fds.reserve(workers.size() * 2);
  for (Worker* w : workers) {
    fds.push_back(pollfd{w->Host->socket, POLLIN, 0});
    fds.push_back(pollfd{w->WakeFd, POLLIN, 0});
  }
  seconds = std::clamp(seconds, 0.0, 10.0);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  if (::ppoll(fds.data(), fds.size(), &ts, nullptr) <= 0) return;
  for (size_t i = 1; i < fds.size(); i += 2) {
    if ((fds[i].revents & POLLIN) == 0) continue;
    uint64_t count = 0;
    if (::read(fds[i].fd, &count, sizeof count) < 0) continue;  // another round cleared it
  }
}

double RelayServer::secondsToFlush(const Worker& w) const {
  if (w.HasMail.load(std::memory_order_acquire)) return 0;
  double soonest = std::numeric_limits<double>::infinity();
  if (w.Holding.empty()) return soonest;
  const auto t = Steady::now();
  for (PeerId id : w.Holding) {
    auto it = w.Index_.find(id);
    if (it == w.Index_.end() || it->second->Held.empty()) continue;
    const double since = std::chrono::duration<double>(t - it->second->HeldSince).count();
    soonest = std::min(soonest, std::max(0.0, config_.FlushInterval - since));
  }
  return soonest;
}

// ENet bundles what is queued for a peer into as few datagrams as fit, at each flush. So
// everything that has arrived is read first (enet_host_service reads the socket, and
// enet_host_check_events hands out the rest of what it read), then handled in one go.
// At most RoundEvents of them, though: the rest waits in ENet for the next round, before the
// socket is read again.
void RelayServer::take(Worker& w) {
  w.Arrivals.clear();
  w.Oversized.clear();
  tOversized = &w.Oversized;
  ENetEvent event;
  int got = w.Pending ? enet_host_check_events(w.Host, &event) : 0;
  if (got <= 0) got = enet_host_service(w.Host, &event, 0);
  while (got > 0) {
    w.Arrivals.push_back(Worker::Arrival{event.type, event.peer, event.channelID, event.packet});
    if (config_.RoundEvents > 0 && w.Arrivals.size() >= static_cast<size_t>(config_.RoundEvents)) break;
    got = enet_host_check_events(w.Host, &event);
  }
  w.Pending = got > 0;
  tOversized = nullptr;
  if (w.Timing) {
    w.ReadNs = SteadyNs();
    const uint64_t read = w.Host->totalReceivedPackets - w.DatagramsIn.load(std::memory_order_relaxed);
    w.Timing->DatagramsRead += read;
    if (read > 0) ++w.Timing->Reads;
    if (read >= 256) ++w.Timing->FullReads;  // ENet reads at most that many in one service
  }
  w.DatagramsIn.store(w.Host->totalReceivedPackets, std::memory_order_relaxed);
}

void RelayServer::handle(Worker& w) {
  w.ToWake.clear();
  const int64_t beforeLock = w.Timing ? SteadyNs() : 0;
  {
    std::lock_guard lock(shared_);
    if (w.Timing) w.Timing->LockWait.Add(SteadyNs() - beforeLock);
    current_ = &w;
    batchTime_ = now();  // one look at the clock for the whole batch
    for (const Worker::Arrival& a : w.Arrivals) {
      switch (a.Type) {
        case ENET_EVENT_TYPE_CONNECT: connected(w, a.Peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: gone(w, a.Peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
          received(w, a.Peer, a.Channel, std::span<const uint8_t>(a.Packet->data, a.Packet->dataLength));
          enet_packet_destroy(a.Packet);
          break;
        default: break;
      }
    }
    for (ENetPeer* peer : w.Oversized)  // unless it is gone meanwhile
      if (peer->data != nullptr) closePeer(*static_cast<PeerState*>(peer->data), "message over the size limit");
    checkTimers(w);
    publish(w);
    current_ = nullptr;
  }
  w.Arrivals.clear();
  for (int32_t i : w.ToWake) {
    const uint64_t one = 1;
    if (::write(workers_[static_cast<size_t>(i)]->WakeFd, &one, sizeof one) < 0) continue;  // already awake
  }
}

// Under the shared lock: what this batch made goes to the receivers' outboxes, behind what
// earlier batches made, so each peer hears everything in the rules' order.
void RelayServer::publish(Worker& from) {
  for (size_t i = 0; i < workers_.size(); ++i) {
    Box& staged = from.Staged[i];
    if (staged.Empty()) continue;
    Worker& to = *workers_[i];
    bool wasEmpty = false;
    {
      std::lock_guard lock(to.OutboxLock);
      wasEmpty = to.Outbox.Empty();
      to.Outbox.Take(staged);
      to.HasMail.store(true, std::memory_order_release);
    }
    if (wasEmpty && &to != &from) from.ToWake.push_back(to.Index);
  }
}

namespace {

// What a forwarded message takes in a datagram besides its bytes (ENet's unsequenced command).
constexpr size_t kCommandBytes = sizeof(ENetProtocolSendUnsequenced);
// What a datagram holds of commands: the peer's MTU less ENet's header, with room for an
// acknowledgement or two.
size_t DatagramRoom(const ENetPeer* peer) { return peer->mtu - sizeof(ENetProtocolHeader) - 2 * sizeof(ENetProtocolAcknowledge); }

}  // namespace

// The held messages go to ENet (sent at the next flush), or are dropped.
void RelayServer::release(PeerState& p, bool send) {
  for (ENetPacket* packet : p.Held)
    if (!send || enet_peer_send(p.Peer, wire::UnreliableChannel, packet) != 0) enet_packet_destroy(packet);
  p.Held.clear();
  p.HeldBytes = 0;
  if (send && p.Owner->Timing) p.Owner->ToFlush.insert(p.Owner->ToFlush.end(), p.HeldRead.begin(), p.HeldRead.end());
  p.HeldRead.clear();
}

void RelayServer::drain(Worker& w) {
  const auto t = Steady::now();
  const bool hold = config_.FlushInterval > 0;
  bool sent = false;
  if (w.HasMail.load(std::memory_order_acquire)) {
    {
      std::lock_guard lock(w.OutboxLock);
      std::swap(w.Sending, w.Outbox);
      w.HasMail.store(false, std::memory_order_release);
    }
    // Consecutive reliable entries with the same bytes are one report to several peers: one
    // packet for all of them (ENet counts its references).
    ENetPacket* shared = nullptr;
    uint32_t sharedAt = 0;
    auto releaseShared = [&] {
      if (shared != nullptr && shared->referenceCount == 0) enet_packet_destroy(shared);
      shared = nullptr;
    };
    const int64_t swappedNs = w.Timing ? SteadyNs() : 0;
    for (size_t i = 0; i < w.Sending.Entries.size(); ++i) {
      const Outgoing& e = w.Sending.Entries[i];
      const Box::Stamp read = w.Timing ? w.Sending.Read[i] : Box::Stamp{};
      if (w.Timing && e.Kind == kUnreliable && read.From != w.Index) w.Timing->Handover.Add(swappedNs - read.ReadNs);
      auto it = w.Index_.find(e.To);
      if (it == w.Index_.end()) continue;  // gone meanwhile
      PeerState& p = *it->second;
      if (e.Kind == kDisconnect) {
        release(p, false);
        enet_peer_disconnect_later(p.Peer, 0);
        sent = true;
        continue;
      }
      if (p.Closing && e.Kind != kLast) continue;
      const uint8_t* bytes = w.Sending.Bytes.data() + e.Offset;
      if (e.Kind == kUnreliable) {
        ENetPacket* packet =
            enet_packet_create(bytes, e.Length, ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (packet == nullptr) continue;
        if (!hold) {
          if (enet_peer_send(p.Peer, wire::UnreliableChannel, packet) != 0) enet_packet_destroy(packet);
          if (w.Timing) w.ToFlush.push_back(read.ReadNs);
          sent = true;
          continue;
        }
        // Held until the next one would not fit the datagram, or the flush interval is up.
        const size_t cost = e.Length + kCommandBytes;
        if (!p.Held.empty() && p.HeldBytes + cost > DatagramRoom(p.Peer)) {
          release(p, true);
          sent = true;
        }
        if (p.Held.empty()) p.HeldSince = t;
        if (!p.InHolding) {
          p.InHolding = true;
          w.Holding.push_back(p.Id);
        }
        p.Held.push_back(packet);
        p.HeldBytes += cost;
        if (w.Timing) p.HeldRead.push_back(read.ReadNs);
        continue;
      }
      if (!p.Held.empty()) release(p, true);  // they share the report's datagram
      if (shared == nullptr || sharedAt != e.Offset) {
        releaseShared();
        shared = enet_packet_create(bytes, e.Length, ENET_PACKET_FLAG_RELIABLE);
        sharedAt = e.Offset;
        if (shared == nullptr) continue;
      }
      enet_peer_send(p.Peer, wire::ReliableChannel, shared);
      sent = true;
    }
    releaseShared();
    w.Sending.Clear();
  }
  if (!w.Holding.empty()) {
    size_t kept = 0;
    for (PeerId id : w.Holding) {
      auto it = w.Index_.find(id);
      if (it == w.Index_.end()) continue;
      PeerState& p = *it->second;
      if (!p.Held.empty() && std::chrono::duration<double>(t - p.HeldSince).count() >= config_.FlushInterval) {
        release(p, true);
        sent = true;
      }
      if (p.Held.empty()) {
        p.InHolding = false;
        continue;
      }
      w.Holding[kept++] = id;
    }
    w.Holding.resize(kept);
  }
  if (!sent) return;
  enet_host_flush(w.Host);
  w.DatagramsOut.store(w.Host->totalSentPackets, std::memory_order_relaxed);
  if (w.Timing) {
    const int64_t flushedNs = SteadyNs();
    for (int64_t readNs : w.ToFlush) w.Timing->Residence.Add(flushedNs - readNs);
    w.ToFlush.clear();
  }
}

void RelayServer::Poll(uint32_t timeoutMs) {
  if (workers_.empty()) return;
  std::vector<Worker*> all;
  double timeout = timeoutMs / 1000.0;
  for (auto& w : workers_) {
    all.push_back(w.get());
    timeout = std::min(timeout, secondsToFlush(*w));
  }
  if (std::none_of(all.begin(), all.end(), [](const Worker* w) { return w->Pending; })) wait(all, timeout);
  for (Worker* w : all) {
    take(*w);
    handle(*w);
  }
  for (Worker* w : all) drain(*w);
}

void RelayServer::runWorker(Worker& w, const std::function<bool()>& stop) {
  Worker* const self[] = {&w};
  int64_t lastStart = 0;
  while (!stop()) {
    const double toFlush = w.Pending ? 0.0 : secondsToFlush(w);
    const int64_t due = w.Timing && toFlush <= kRunWait ? SteadyNs() + static_cast<int64_t>(toFlush * 1e9) : 0;
    if (!w.Pending) wait(self, std::min(kRunWait, toFlush));
    const int64_t start = w.Timing ? SteadyNs() : 0;
    take(w);
    handle(w);
    drain(w);
    w.Cpu.store(ThreadCpuSeconds(), std::memory_order_relaxed);
    if (w.Timing) {
      if (due != 0 && start >= due) w.Timing->LateWake.Add(start - due);
      if (lastStart != 0) w.Timing->Period.Add(start - lastStart);
      w.Timing->Work.Add(SteadyNs() - start);
      lastStart = start;
    }
  }
}

void RelayServer::Run(const std::function<bool()>& stop) {
  if (workers_.empty()) return;
  std::vector<std::thread> threads;
  for (size_t i = 1; i < workers_.size(); ++i)
    threads.emplace_back([this, i, &stop] { runWorker(*workers_[i], stop); });
  runWorker(*workers_[0], stop);
  for (std::thread& t : threads) t.join();
}

void RelayServer::connected(Worker& w, ENetPeer* peer) {
  // Each worker's host has room for all the peers the relay takes; the count is the relay's.
  if (peerCount_.load() >= config_.MaxPeers) {
    enet_peer_disconnect_now(peer, 0);
    return;
  }
  auto owned = std::make_unique<PeerState>();
  PeerState* p = owned.get();
  p->Id = ++w.NextLocal * static_cast<PeerId>(workers_.size()) - static_cast<PeerId>(workers_.size()) +
          static_cast<PeerId>(w.Index) + 1;
  p->Peer = peer;
  p->Owner = &w;
  p->ConnectedAt = p->LastHeard = p->Refilled = batchTime_;
  p->Messages = rates_.MessageBurst;
  p->Bytes = rates_.ByteBurst;
  peer->data = p;
  // The relay's own time-out decides about silent peers; ENet's only ends dead connections.
  enet_peer_timeout(peer, 0, 5000, 15000);
  // Forwarded unreliable messages are never dropped by ENet's throttle (see NetClient).
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
  w.Index_[p->Id] = p;
  w.Peers[p->Id] = std::move(owned);
  ++peerCount_;
}

void RelayServer::gone(Worker& w, ENetPeer* peer) {
  auto* p = static_cast<PeerState*>(peer->data);
  if (p == nullptr) return;
  peer->data = nullptr;
  release(*p, false);
  const PeerId id = p->Id;
  rules_.Leave(id);
  w.Index_.erase(id);
  w.Peers.erase(id);
  --peerCount_;
}

void RelayServer::stamp(Box& box) const {
  if (current_->Timing) box.Read.push_back(Box::Stamp{current_->ReadNs, current_->Index});
}

void RelayServer::queue(PeerId to, uint8_t kind, std::span<const uint8_t> bytes) {
  Box& box = current_->Staged[static_cast<size_t>(ownerOf(to).Index)];
  stamp(box);
  box.Entries.push_back(Outgoing{to, kind, static_cast<uint32_t>(box.Bytes.size()), static_cast<uint32_t>(bytes.size())});
  box.Bytes.insert(box.Bytes.end(), bytes.begin(), bytes.end());
}

void RelayServer::queueReport(PeerId to, const wire::Report& report) {
  wire::Encode(report, scratch_);
  queue(to, std::holds_alternative<wire::Refused>(report) ? kLast : kReport, scratch_);
}

void RelayServer::closePeer(PeerState& p, const std::string& reason) {
  if (p.Closing) return;
  p.Closing = true;
  p.ClosingSince = batchTime_;
  Bump(p.Owner->Closed);
  lastCloseReason_ = reason;
  rules_.Leave(p.Id);  // the room goes on without it
  queueReport(p.Id, wire::Report{wire::Refused{reason}});
  queue(p.Id, kDisconnect, {});
}

void RelayServer::received(Worker& w, ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
  auto* found = static_cast<PeerState*>(peer->data);
  if (found == nullptr || found->Closing) return;
  PeerState& p = *found;
  Bump(w.Messages);
  const double t = batchTime_;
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
    queueReport(p.Id, wire::Report{wire::Welcome{}});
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
          queueReport(id, wire::Report{wire::LeftReport{}});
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

void RelayServer::checkTimers(Worker& w) {
  const double t = batchTime_;
  // Ten looks a second are enough for windows of seconds; a busy relay polls far more often.
  if (t - w.LastTimerCheck < kTimerInterval && t >= w.LastTimerCheck) return;
  w.LastTimerCheck = t;
  std::vector<PeerState*> late, silent, stuck;
  for (auto& [id, owned] : w.Peers) {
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
    gone(w, peer);
    enet_peer_reset(peer);  // no disconnect event follows a reset
  }
  if (w.Index == 0 && config_.StatusLog && config_.StatusInterval > 0 && t - lastStatus_ >= config_.StatusInterval) {
    uint64_t messages = 0;
    for (auto& each : workers_) messages += each->Messages.load(std::memory_order_relaxed);
    const double rate = static_cast<double>(messages - messagesAtLastStatus_) / (t - lastStatus_);
    config_.StatusLog(fmt::format("krothals-relay: rooms {}, peers {}, messages/s {:.0f}", rules_.RoomCount(),
                                  peerCount_.load(), rate));
    lastStatus_ = t;
    messagesAtLastStatus_ = messages;
  }
}

void RelayServer::Reliable(std::span<const PeerId> to, const rooms::RoomReport& report) {
  wire::Encode(wire::Report{report}, scratch_);
  // The bytes once per receiving worker; drain makes one packet of them for all its receivers.
  std::fill(current_->SharedAt.begin(), current_->SharedAt.end(), std::numeric_limits<uint32_t>::max());
  for (PeerId id : to) {
    const auto owner = static_cast<size_t>(ownerOf(id).Index);
    Box& box = current_->Staged[owner];
    uint32_t& at = current_->SharedAt[owner];
    if (at == std::numeric_limits<uint32_t>::max()) {
      at = static_cast<uint32_t>(box.Bytes.size());
      box.Bytes.insert(box.Bytes.end(), scratch_.begin(), scratch_.end());
    }
    box.Entries.push_back(Outgoing{id, kReport, at, static_cast<uint32_t>(scratch_.size())});
    stamp(box);
  }
}

void RelayServer::Unreliable(PeerId to, uint64_t roomId, int32_t senderActor, std::span<const uint8_t> bytes) {
  Box& box = current_->Staged[static_cast<size_t>(ownerOf(to).Index)];
  const size_t at = box.Bytes.size();
  const size_t length = wire::UnreliableFromHeaderBytes + bytes.size();
  box.Bytes.resize(at + length);
  wire::EncodeUnreliableFrom(roomId, senderActor, bytes, std::span<uint8_t>(box.Bytes.data() + at, length));
  box.Entries.push_back(Outgoing{to, kUnreliable, static_cast<uint32_t>(at), static_cast<uint32_t>(length)});
  stamp(box);
  Bump(current_->Forwarded);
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
  if (workers_.empty()) return;
  std::vector<Worker*> all;
  {
    std::lock_guard lock(shared_);
    current_ = workers_[0].get();
    for (auto& w : workers_) {
      all.push_back(w.get());
      for (auto& [id, p] : w->Peers) {
        rules_.Leave(id);
        enet_peer_disconnect(p->Peer, 0);
      }
    }
    for (auto& w : workers_)  // nobody is left to hear what the leaves reported
      for (Box& b : w->Staged) b.Clear();
    current_ = nullptr;
  }
  // Lets the disconnects go out and their acknowledgements come back, briefly.
  const double until = SteadySeconds() + 0.5;
  auto anyLeft = [&] {
    return std::any_of(all.begin(), all.end(), [](Worker* w) { return !w->Peers.empty(); });
  };
  while (anyLeft() && SteadySeconds() < until) {
    wait(all, 0.01);
    for (Worker* w : all) {
      ENetEvent event;
      while (enet_host_service(w->Host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
          std::lock_guard lock(shared_);
          current_ = w;
          gone(*w, event.peer);
          for (Box& b : w->Staged) b.Clear();
          current_ = nullptr;
        }
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
    }
  }
  for (Worker* w : all) {
    for (auto& [id, p] : w->Peers) {
      release(*p, false);
      p->Peer->data = nullptr;
      enet_peer_reset(p->Peer);
    }
    w->Holding.clear();
    peerCount_ -= static_cast<int32_t>(w->Peers.size());
    w->Peers.clear();
    w->Index_.clear();
    {
      std::lock_guard lock(w->OutboxLock);
      w->Outbox.Clear();
      w->HasMail = false;
    }
    enet_host_flush(w->Host);
  }
}

RelayServer::Stats RelayServer::Statistics() const {
  Stats s;
  {
    std::lock_guard lock(shared_);
    s.Rooms = rules_.RoomCount();
  }
  s.Peers = peerCount_.load();
  for (const auto& w : workers_) {
    s.Messages += w->Messages.load(std::memory_order_relaxed);
    s.Forwarded += w->Forwarded.load(std::memory_order_relaxed);
    s.Closed += w->Closed.load(std::memory_order_relaxed);
    s.DatagramsIn += w->DatagramsIn.load(std::memory_order_relaxed);
    s.DatagramsOut += w->DatagramsOut.load(std::memory_order_relaxed);
    s.CpuSeconds += w->Cpu.load(std::memory_order_relaxed);
  }
  return s;
}

void DurationHistogram::Add(int64_t ns) {
  ++Buckets[static_cast<size_t>(std::clamp<int64_t>(ns / 10000, 0, static_cast<int64_t>(Buckets.size()) - 1))];
  ++Count;
}

void DurationHistogram::Merge(const DurationHistogram& other) {
  for (size_t i = 0; i < Buckets.size(); ++i) Buckets[i] += other.Buckets[i];
  Count += other.Count;
}

double DurationHistogram::PercentileUs(double p) const {
  const auto want = static_cast<uint64_t>(p * static_cast<double>(Count));
  uint64_t seen = 0;
  for (size_t i = 0; i < Buckets.size(); ++i) {
    seen += Buckets[i];
    if (seen > want) return static_cast<double>(i) * 10.0 + 5.0;
  }
  return 0;
}

RelayTimings RelayServer::Timings() const {
  RelayTimings all;
  for (const auto& w : workers_) {
    if (!w->Timing) continue;
    const RelayTimings& t = *w->Timing;
    all.Residence.Merge(t.Residence);
    all.Handover.Merge(t.Handover);
    all.Work.Merge(t.Work);
    all.Period.Merge(t.Period);
    all.LockWait.Merge(t.LockWait);
    all.LateWake.Merge(t.LateWake);
    all.Reads += t.Reads;
    all.FullReads += t.FullReads;
    all.DatagramsRead += t.DatagramsRead;
  }
  return all;
}

std::string RelayServer::LastCloseReason() const {
  std::lock_guard lock(shared_);
  return lastCloseReason_;
}

}  // namespace relay
