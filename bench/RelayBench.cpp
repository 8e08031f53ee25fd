// The relay under full rooms: 50 rooms of 18 rooms::NetClients on loopback, each player sending
// the session's traffic (one 120-byte input message to each of the 17 others) every frame at 60
// frames a second for 30 s. The relay runs its workers on threads of their own, as krothals-relay
// runs them.
//
// The players are serviced on two kinds of thread: actors 1 and 2 of the first five rooms (the
// probes, 10 clients) on one thread that is never behind (its frame's sends and its sweeps are
// short), all the others on four more that carry the bulk of the load. Latency is measured probe
// to probe (actor 1 to 2 and 2 to 1 of those rooms, under the whole load), so that it shows the
// relay's forwarding and the loopback, not a loaded client thread's backlog; the all-pairs figure
// is reported beside it.
//
//   cpu_pct_per_room    the relay's threads' CPU time over the run, per room, in % of one core
//   latency_p50_us      probe to probe: the send call to the receiver's listener call, median
//   latency_p99_us      the same, 99th percentile
//   all_p50_us, all_p99_us   every message, the bulk threads' delays included
//   delivered_pct       share of the messages sent that arrived
//   cpu_us_per_forwarded  the relay's CPU time per message it forwarded (steadier than the
//                       latency on a shared machine: it does not count time spent waiting)
//   forwarded_per_datagram  messages in each datagram the relay sends (ENet packs a peer's)
//
// --benchmark_min_time below 1 (the CI smoke run) shortens the run to 10 rooms for 1 s. The
// relay's settings and the load: --workers=N (default 1), --flush_us=N (the flush interval in
// microseconds, default 0), --rooms=N, --seconds=S; --timings adds where the time goes on the
// relay's side (RelayConfig::Timings): residence (read to flush), hand-over between workers, the
// workers' rounds, lock waits and late wakes, and the probe thread's sweep period.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/krothals_relay/RelayServer.h"
#include "platform/rooms/NetClient.h"

namespace {

using Clock = std::chrono::steady_clock;

int gRooms = 50;
double gSeconds = 30.0;
int gWorkers = 1;
double gFlushSeconds = 0;
bool gTimings = false;
int gRoundEvents = 0;
constexpr int kPlayers = 18;
constexpr int kBulkThreads = 4;
constexpr int kProbeRooms = 5;
constexpr size_t kMessageBytes = 120;
constexpr double kFrame = 1.0 / 60.0;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

using Histogram = relay::DurationHistogram;

struct Player final : rooms::ClientListener {
  std::unique_ptr<rooms::NetClient> Client;
  bool Probe = false;
  bool Measuring = false;
  Histogram All;
  Histogram ProbeToProbe;
  void OnUnreliableMessage(int32_t sender, std::span<const uint8_t> bytes) override {
    if (!Measuring || bytes.size() < 8) return;
    int64_t sent = 0;
    std::memcpy(&sent, bytes.data(), 8);
    const int64_t ns = NowNs() - sent;
    All.Add(ns);
    if (Probe && sender <= 2) ProbeToProbe.Add(ns);
  }
};

// One client thread: plays its players frame by frame from `go` until the clock reaches `endNs`.
struct PlayerThread {
  std::vector<Player*> Players;
  bool Probes = false;
  uint64_t Sent = 0;
  Histogram Period;  // from one sweep's start to the next

  void Run(const std::atomic<bool>& go, const std::atomic<int64_t>& endNs) {
    while (!go) std::this_thread::yield();
    for (Player* p : Players) p->Measuring = true;
    std::array<uint8_t, kMessageBytes> payload{};
    auto nextFrame = Clock::now();
    const int64_t end = endNs;
    int64_t lastSweep = 0;
    while (NowNs() < end) {
      const int64_t sweep = NowNs();
      if (lastSweep != 0) Period.Add(sweep - lastSweep);
      lastSweep = sweep;
      if (Clock::now() >= nextFrame) {
        nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        for (Player* p : Players) {
          const rooms::Room* room = p->Client->CurrentRoom();
          if (room == nullptr) continue;
          for (const rooms::Player& other : room->Players) {
            if (other.ActorNumber == p->Client->LocalActorNumber()) continue;
            const int64_t now = NowNs();
            std::memcpy(payload.data(), &now, 8);
            if (p->Client->SendUnreliable(payload, other.ActorNumber)) ++Sent;
          }
          // Out at once (Service flushes), as a game's client sends at the end of its frame:
          // the stamp is not left waiting for the rest of the thread's players.
          p->Client->Service();
        }
      }
      for (Player* p : Players) p->Client->Service();
      // The bulk threads leave the cores to the relay and the probes between their sweeps.
      if (!Probes) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (Player* p : Players) p->Measuring = false;
  }
};

void BM_RelayFullRooms(benchmark::State& state) {
  for (auto _ : state) {
    char tokenPath[] = "/tmp/krothals-relay-bench-XXXXXX";
    const int fd = mkstemp(tokenPath);
    if (fd < 0 || write(fd, "bench-token", 11) != 11) {
      state.SkipWithError("cannot write the token file");
      return;
    }
    close(fd);
    relay::RelayConfig config;
    config.BindHost = "127.0.0.1";
    config.Token = "bench-token";
    config.MaxPeers = gRooms * kPlayers + 16;
    config.Workers = gWorkers;
    config.FlushInterval = gFlushSeconds;
    config.Timings = gTimings;
    config.RoundEvents = gRoundEvents;
    relay::RelayServer server(config);
    std::string error;
    if (!server.Open(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());

    std::atomic<bool> stop{false}, go{false};
    std::thread relayThread([&] {
      pthread_setname_np(pthread_self(), "relay");
      server.Run([&] { return stop.load(); });
    });

    // Set-up on this thread: everyone connects, then each room fills in actor order.
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < gRooms * kPlayers; ++i) {
      auto p = std::make_unique<Player>();
      p->Client = std::make_unique<rooms::NetClient>(rooms::NetClientSettings{address, tokenPath});
      p->Client->AddListener(*p);
      p->Client->Connect({});
      p->Probe = i % kPlayers < 2 && i / kPlayers < kProbeRooms;
      players.push_back(std::move(p));
    }
    auto until = [&](auto done) {
      const auto limit = Clock::now() + std::chrono::seconds(60);
      while (!done()) {
        if (Clock::now() > limit) return false;
        for (auto& p : players) p->Client->Service();
      }
      return true;
    };
    bool setUp = until([&] {
      return std::all_of(players.begin(), players.end(),
                         [](auto& p) { return p->Client->State() == rooms::ClientState::ConnectedToMaster; });
    });
    for (int r = 0; r < gRooms && setUp; ++r) {
      for (int i = 0; i < kPlayers && setUp; ++i) {
        rooms::Client& c = *players[static_cast<size_t>(r * kPlayers + i)]->Client;
        const rooms::PropertyTable key{{"Status", 1}, {"RankClass", r}};
        if (i == 0)
          c.CreateRoom({kPlayers, key, {"Status", "RankClass"}});
        else
          c.JoinRandomRoom(key);
        setUp = until([&] { return c.InRoom(); });
      }
    }
    setUp = setUp && server.Statistics().Rooms == gRooms;

    std::vector<PlayerThread> threads(1 + kBulkThreads);
    for (size_t i = 0; i < players.size(); ++i) {
      const size_t t = players[i]->Probe ? 0 : 1 + (i % kBulkThreads);
      threads[t].Players.push_back(players[i].get());
    }
    threads[0].Probes = true;
    std::atomic<int64_t> endNs{NowNs() + static_cast<int64_t>(gSeconds * 1e9)};
    std::vector<std::thread> running;
    for (PlayerThread& t : threads) running.emplace_back([&t, &go, &endNs] { t.Run(go, endNs); });
    const auto atGo = server.Statistics();
    go = true;
    for (std::thread& t : running) t.join();
    const auto atEnd = server.Statistics();
    stop = true;
    relayThread.join();
    const double relayCpu = atEnd.CpuSeconds - atGo.CpuSeconds;
    const uint64_t forwarded = atEnd.Forwarded - atGo.Forwarded;
    const uint64_t datagramsIn = atEnd.DatagramsIn - atGo.DatagramsIn;
    const uint64_t datagramsOut = atEnd.DatagramsOut - atGo.DatagramsOut;
    std::remove(tokenPath);
    if (!setUp) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    Histogram all, probes;
    uint64_t sent = 0;
    for (auto& p : players) {
      all.Merge(p->All);
      probes.Merge(p->ProbeToProbe);
    }
    for (PlayerThread& t : threads) sent += t.Sent;
    state.SetIterationTime(gSeconds);
    state.counters["rooms"] = gRooms;
    state.counters["workers"] = gWorkers;
    state.counters["flush_us"] = gFlushSeconds * 1e6;
    state.counters["round_events"] = gRoundEvents;
    state.counters["forwarded_per_datagram"] =
        datagramsOut == 0 ? 0.0 : static_cast<double>(forwarded) / static_cast<double>(datagramsOut);
    state.counters["cpu_pct_per_room"] = 100.0 * relayCpu / gSeconds / gRooms;
    state.counters["relay_cpu_pct"] = 100.0 * relayCpu / gSeconds;
    state.counters["sent_per_s"] = static_cast<double>(sent) / gSeconds;
    state.counters["forwarded_per_s"] = static_cast<double>(forwarded) / gSeconds;
    state.counters["datagrams_in_per_s"] = static_cast<double>(datagramsIn) / gSeconds;
    state.counters["datagrams_out_per_s"] = static_cast<double>(datagramsOut) / gSeconds;
    state.counters["cpu_us_per_forwarded"] = forwarded == 0 ? 0.0 : 1e6 * relayCpu / static_cast<double>(forwarded);
    state.counters["delivered_pct"] = sent == 0 ? 0.0 : 100.0 * static_cast<double>(all.Count) / static_cast<double>(sent);
    state.counters["latency_p50_us"] = probes.PercentileUs(0.5);
    state.counters["latency_p99_us"] = probes.PercentileUs(0.99);
    state.counters["all_p50_us"] = all.PercentileUs(0.5);
    state.counters["all_p99_us"] = all.PercentileUs(0.99);
    state.counters["probe_sweep_p99_us"] = threads[0].Period.PercentileUs(0.99);
    if (gTimings) {
      const relay::RelayTimings t = server.Timings();
      state.counters["residence_p50_us"] = t.Residence.PercentileUs(0.5);
      state.counters["residence_p99_us"] = t.Residence.PercentileUs(0.99);
      state.counters["handover_p99_us"] = t.Handover.PercentileUs(0.99);
      state.counters["work_p50_us"] = t.Work.PercentileUs(0.5);
      state.counters["work_p99_us"] = t.Work.PercentileUs(0.99);
      state.counters["period_p99_us"] = t.Period.PercentileUs(0.99);
      state.counters["lock_wait_p99_us"] = t.LockWait.PercentileUs(0.99);
      state.counters["late_wake_p99_us"] = t.LateWake.PercentileUs(0.99);
      state.counters["full_reads_pct"] =
          t.Reads == 0 ? 0.0 : 100.0 * static_cast<double>(t.FullReads) / static_cast<double>(t.Reads);
      state.counters["datagrams_per_read"] =
          t.Reads == 0 ? 0.0 : static_cast<double>(t.DatagramsRead) / static_cast<double>(t.Reads);
    }
  }
}
BENCHMARK(BM_RelayFullRooms)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// The CI smoke run passes a small --benchmark_min_time: a short run then. The relay's own flags
// are taken out before the library reads the rest.
int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* flag) -> const char* {
      const size_t n = std::strlen(flag);
      return arg.rfind(flag, 0) == 0 ? arg.c_str() + n : nullptr;
    };
    if (const char* v = value("--benchmark_min_time="); v != nullptr && std::atof(v) < 1.0) {
      gRooms = 10;
      gSeconds = 1.0;
    }
    if (const char* v = value("--workers=")) {
      gWorkers = std::clamp(std::atoi(v), 1, relay::MaxWorkers);
    } else if (const char* v = value("--flush_us=")) {
      gFlushSeconds = std::clamp(std::atof(v), 0.0, 100000.0) * 1e-6;
    } else if (const char* v = value("--round_events=")) {
      gRoundEvents = std::clamp(std::atoi(v), 0, 1 << 20);
    } else if (arg == "--timings") {
      gTimings = true;
    } else if (const char* v = value("--rooms=")) {
      gRooms = std::clamp(std::atoi(v), 1, 200);
    } else if (const char* v = value("--seconds=")) {
      gSeconds = std::clamp(std::atof(v), 1.0, 600.0);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
