#pragma once
// Several peers of one room in one process, on a simulated clock: the in-memory InputTransport of
// tests and headless multi-peer runs. Unreliable messages suffer the network's faults, drawn from
// a seeded generator so that a run repeats exactly: loss, duplication, and a latency of
// LatencyTicks plus up to JitterTicks more (which reorders them). Reliable announcements always
// arrive, in order per sender, after LatencyTicks (+ ReliableExtraTicks). Time moves only by
// Advance; nothing here reads a clock.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "InputTransport.h"

namespace simkit {

struct NetworkFaults {
  int32_t LatencyTicks = 0;
  int32_t JitterTicks = 0;
  double Loss = 0;         // probability an unreliable message is lost
  double Duplication = 0;  // probability it arrives twice
  int32_t ReliableExtraTicks = 0;
};

class MemoryNetwork {
 public:
  explicit MemoryNetwork(uint64_t seed, NetworkFaults faults = {});
  ~MemoryNetwork();

  // Adds a peer to the room; the network owns its transport.
  InputTransport& Join(int32_t actor);
  // The peer is gone: it leaves every peer list at once, and what it sent that is still in flight
  // is dropped.
  void Leave(int32_t actor);
  void Advance(int32_t ticks = 1);
  int64_t Now() const { return now_; }

  void SetFaults(const NetworkFaults& faults) { faults_ = faults; }
  // The next `count` unreliable messages from `from` to `to` are lost, whatever the faults; 0 ends
  // a run of drops set before.
  void DropNext(int32_t from, int32_t to, int32_t count);

  struct Counters {
    int64_t Sent = 0;
    int64_t Lost = 0;
    int64_t Duplicated = 0;
  };
  const Counters& Statistics() const { return counters_; }

 private:
  class Endpoint;
  friend class Endpoint;
  struct InFlight {
    int32_t From;
    bool Reliable;
    std::vector<uint8_t> Bytes;
  };

  void send(int32_t from, int32_t to, std::span<const uint8_t> bytes);
  void announce(int32_t from, std::span<const uint8_t> bytes);
  bool receive(int32_t to, TransportMessage& out);
  std::vector<int32_t> peersOf(int32_t actor) const;
  double uniform();

  NetworkFaults faults_;
  uint64_t rng_;
  int64_t now_ = 0;
  uint64_t sequence_ = 0;
  std::set<int32_t> present_;
  std::map<int32_t, std::unique_ptr<Endpoint>> endpoints_;
  // Per receiver: (delivery time, sequence) -> message.
  std::map<int32_t, std::map<std::pair<int64_t, uint64_t>, InFlight>> queues_;
  std::map<std::pair<int32_t, int32_t>, int64_t> reliableAfter_;  // (from, to) -> last reliable time
  std::map<std::pair<int32_t, int32_t>, int32_t> dropNext_;
  Counters counters_;
};

}  // namespace simkit
