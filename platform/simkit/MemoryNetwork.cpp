#include "MemoryNetwork.h"

#include <algorithm>

namespace simkit {

class MemoryNetwork::Endpoint final : public InputTransport {
 public:
  Endpoint(MemoryNetwork& network, int32_t actor) : network_(network), actor_(actor) {}
  int32_t LocalActor() const override { return actor_; }
  std::vector<int32_t> Peers() const override { return connected_ ? network_.peersOf(actor_) : std::vector<int32_t>{}; }
  void Send(int32_t actor, std::span<const uint8_t> message) override {
    if (connected_) network_.send(actor_, actor, message);
  }
  void Announce(std::span<const uint8_t> message) override {
    if (connected_) network_.announce(actor_, message);
  }
  bool Receive(TransportMessage& out) override { return connected_ && network_.receive(actor_, out); }
  void Disconnect() override {
    if (!connected_) return;
    connected_ = false;
    network_.Leave(actor_);
  }
  bool Connected() const override { return connected_; }
  void Drop() { connected_ = false; }

 private:
  MemoryNetwork& network_;
  int32_t actor_;
  bool connected_ = true;
};

MemoryNetwork::MemoryNetwork(uint64_t seed, NetworkFaults faults) : faults_(faults), rng_(seed) {}

MemoryNetwork::~MemoryNetwork() = default;

InputTransport& MemoryNetwork::Join(int32_t actor) {
  present_.insert(actor);
  auto& endpoint = endpoints_[actor];
  endpoint = std::make_unique<Endpoint>(*this, actor);
  return *endpoint;
}

void MemoryNetwork::Leave(int32_t actor) {
  if (!present_.erase(actor)) return;
  queues_.erase(actor);
  for (auto& [to, queue] : queues_) std::erase_if(queue, [actor](const auto& entry) { return entry.second.From == actor; });
  if (auto it = endpoints_.find(actor); it != endpoints_.end()) it->second->Drop();
}

void MemoryNetwork::Advance(int32_t ticks) { now_ += std::max(ticks, 0); }

void MemoryNetwork::DropNext(int32_t from, int32_t to, int32_t count) { dropNext_[{from, to}] = std::max(count, 0); }

double MemoryNetwork::uniform() {
  // splitmix64: the same sequence on every machine.
  uint64_t z = (rng_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void MemoryNetwork::send(int32_t from, int32_t to, std::span<const uint8_t> bytes) {
  if (!present_.count(from) || !present_.count(to) || from == to) return;
  ++counters_.Sent;
  if (int32_t& drop = dropNext_[{from, to}]; drop > 0) {
    --drop;
    ++counters_.Lost;
    return;
  }
  if (uniform() < faults_.Loss) {
    ++counters_.Lost;
    return;
  }
  const int copies = uniform() < faults_.Duplication ? 2 : 1;
  counters_.Duplicated += copies - 1;
  for (int c = 0; c < copies; ++c) {
    const int64_t jitter = faults_.JitterTicks > 0 ? static_cast<int64_t>(uniform() * (faults_.JitterTicks + 1)) : 0;
    const int64_t at = now_ + faults_.LatencyTicks + jitter;
    queues_[to].emplace(std::make_pair(at, sequence_++), InFlight{from, false, {bytes.begin(), bytes.end()}});
  }
}

void MemoryNetwork::announce(int32_t from, std::span<const uint8_t> bytes) {
  if (!present_.count(from)) return;
  for (int32_t to : present_) {
    if (to == from) continue;
    // Never earlier than the previous announcement on this link: reliable messages keep their order.
    int64_t& last = reliableAfter_[{from, to}];
    const int64_t at = std::max(last, now_ + faults_.LatencyTicks + faults_.ReliableExtraTicks);
    last = at;
    queues_[to].emplace(std::make_pair(at, sequence_++), InFlight{from, true, {bytes.begin(), bytes.end()}});
  }
}

bool MemoryNetwork::receive(int32_t to, TransportMessage& out) {
  auto it = queues_.find(to);
  if (it == queues_.end() || it->second.empty()) return false;
  auto first = it->second.begin();
  if (first->first.first > now_) return false;
  out.Sender = first->second.From;
  out.Reliable = first->second.Reliable;
  out.Bytes = std::move(first->second.Bytes);
  it->second.erase(first);
  return true;
}

std::vector<int32_t> MemoryNetwork::peersOf(int32_t actor) const {
  std::vector<int32_t> peers;
  for (int32_t a : present_)
    if (a != actor) peers.push_back(a);
  return peers;
}

}  // namespace simkit
