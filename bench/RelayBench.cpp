// The relay under full rooms: 50 rooms of 18 rooms::NetClients on loopback, each player sending
// the session's traffic (one input message of 120 bytes to each of the 17 others) every frame at
// 60 frames a second for 30 s. The relay runs on a thread of its own; the players on four more.
//
//   cpu_pct_per_room   the relay thread's CPU time over the run, per room, in % of one core
//   latency_p50_us     sender's send call to the receiver's listener call, median
//   latency_p99_us     the same, 99th percentile
//   delivered_pct      share of the messages sent that arrived
//
// The latency includes the receiving thread's sweep over its clients (a few hundred services), so
// it bounds the relay's own forwarding delay from above. --benchmark_min_time below 1 (the CI
// smoke run) shortens the run to 10 rooms for 1 s.
#include <benchmark/benchmark.h>
#include <time.h>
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
constexpr int kPlayers = 18;
constexpr int kClientThreads = 4;
constexpr size_t kMessageBytes = 120;
constexpr double kFrame = 1.0 / 60.0;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Latencies in 10 µs buckets up to 100 ms (the last bucket takes the rest).
struct Histogram {
  std::vector<uint64_t> Buckets = std::vector<uint64_t>(10001, 0);
  uint64_t Count = 0;
  void Add(int64_t ns) {
    ++Buckets[static_cast<size_t>(std::clamp<int64_t>(ns / 10000, 0, 10000))];
    ++Count;
  }
  void Merge(const Histogram& o) {
    for (size_t i = 0; i < Buckets.size(); ++i) Buckets[i] += o.Buckets[i];
    Count += o.Count;
  }
  double PercentileUs(double p) const {
    const uint64_t want = static_cast<uint64_t>(p * static_cast<double>(Count));
    uint64_t seen = 0;
    for (size_t i = 0; i < Buckets.size(); ++i) {
      seen += Buckets[i];
      if (seen > want) return static_cast<double>(i) * 10.0 + 5.0;
    }
    return 0;
  }
};

struct Player final : rooms::ClientListener {
  std::unique_ptr<rooms::NetClient> Client;
  Histogram* Latency = nullptr;
  bool Measuring = false;
  void OnUnreliableMessage(int32_t, std::span<const uint8_t> bytes) override {
    if (!Measuring || bytes.size() < 8) return;
    int64_t sent = 0;
    std::memcpy(&sent, bytes.data(), 8);
    Latency->Add(NowNs() - sent);
  }
};

// One client thread: its rooms, set up, then played frame by frame until `end`.
struct PlayerThread {
  std::vector<std::unique_ptr<Player>> Players;  // kPlayers per room, room after room
  Histogram Latency;
  uint64_t Sent = 0;
  std::atomic<bool> Ready{false};
  bool Failed = false;

  // Plays from `go` until the steady clock reaches `endNs`.
  void Run(const std::string& address, const std::string& tokenFile, int rooms, const std::atomic<bool>& go,
           const std::atomic<int64_t>& endNs) {
    for (int i = 0; i < rooms * kPlayers; ++i) {
      auto p = std::make_unique<Player>();
      p->Client = std::make_unique<rooms::NetClient>(rooms::NetClientSettings{address, tokenFile});
      p->Latency = &Latency;
      p->Client->AddListener(*p);
      p->Client->Connect({});
      Players.push_back(std::move(p));
    }
    auto serviceAll = [&] {
      for (auto& p : Players) p->Client->Service();
    };
    auto until = [&](auto done) {
      const auto limit = Clock::now() + std::chrono::seconds(30);
      while (!done()) {
        if (Clock::now() > limit) return false;
        serviceAll();
        std::this_thread::sleep_for(std::chrono::microseconds(0));
      }
      return true;
    };
    Failed = !until([&] {
      return std::all_of(Players.begin(), Players.end(),
                         [](auto& p) { return p->Client->State() == rooms::ClientState::ConnectedToMaster; });
    });
    // Each room's first player creates it (each its own rank class, so nobody strays into another
    // thread's room), then the others join one by one.
    for (int r = 0; r < rooms && !Failed; ++r) {
      const int32_t key = static_cast<int32_t>(reinterpret_cast<uintptr_t>(this) % 100000) * 100 + r;
      rooms::Client& first = *Players[static_cast<size_t>(r * kPlayers)]->Client;
      first.CreateRoom({kPlayers, {{"Status", 1}, {"RankClass", key}}, {"Status", "RankClass"}});
      Failed = !until([&] { return first.InRoom(); });
      for (int i = 1; i < kPlayers && !Failed; ++i) {
        rooms::Client& c = *Players[static_cast<size_t>(r * kPlayers + i)]->Client;
        c.JoinRandomRoom({{"Status", 1}, {"RankClass", key}});
        Failed = !until([&] { return c.InRoom(); });
      }
    }
    Ready = true;
    while (!go) {
      serviceAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& p : Players) p->Measuring = true;
    std::array<uint8_t, kMessageBytes> payload{};
    auto nextFrame = Clock::now();
    const int64_t end = endNs;
    while (NowNs() < end) {
      if (Clock::now() >= nextFrame) {
        nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        for (auto& p : Players) {
          const rooms::Room* room = p->Client->CurrentRoom();
          if (room == nullptr) continue;
          for (const rooms::Player& other : room->Players) {
            if (other.ActorNumber == p->Client->LocalActorNumber()) continue;
            const int64_t now = NowNs();
            std::memcpy(payload.data(), &now, 8);
            if (p->Client->SendUnreliable(payload, other.ActorNumber)) ++Sent;
          }
        }
      }
      serviceAll();
    }
    for (auto& p : Players) p->Measuring = false;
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
    relay::RelayServer server(config);
    std::string error;
    if (!server.Open(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());

    std::atomic<bool> stop{false}, go{false};
    std::atomic<double> relayCpu{0};
    std::atomic<uint64_t> forwarded{0};
    std::thread relayThread([&] {
      pthread_setname_np(pthread_self(), "relay");
      double cpuAtGo = -1;
      while (!stop) {
        if (go && cpuAtGo < 0) {
          cpuAtGo = ThreadCpuSeconds();
          forwarded = server.Statistics().Forwarded;
        }
        const auto t0 = Clock::now();
        server.Poll(1);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(0));
      }
      relayCpu = ThreadCpuSeconds() - cpuAtGo;
      forwarded = server.Statistics().Forwarded - forwarded;
    });

    std::atomic<int64_t> endNs{0};
    std::vector<std::unique_ptr<PlayerThread>> players;
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t) players.push_back(std::make_unique<PlayerThread>());
    for (int t = 0; t < kClientThreads; ++t) {
      const int rooms = gRooms / kClientThreads + (t < gRooms % kClientThreads ? 1 : 0);
      PlayerThread* me = players[static_cast<size_t>(t)].get();
      threads.emplace_back([&, me, rooms] { me->Run(address, tokenPath, rooms, go, endNs); });
    }
    // Starts when every room is full.
    while (!std::all_of(players.begin(), players.end(), [](auto& p) { return p->Ready.load(); }))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool setUp = std::none_of(players.begin(), players.end(), [](auto& p) { return p->Failed; }) &&
                       server.Statistics().Rooms == gRooms;
    endNs = NowNs() + static_cast<int64_t>(gSeconds * 1e9);
    go = true;
    for (std::thread& t : threads) t.join();
    stop = true;
    relayThread.join();
    std::remove(tokenPath);
    if (!setUp) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    Histogram latency;
    uint64_t sent = 0;
    for (auto& p : players) {
      latency.Merge(p->Latency);
      sent += p->Sent;
    }
    state.SetIterationTime(gSeconds);
    state.counters["rooms"] = gRooms;
    state.counters["cpu_pct_per_room"] = 100.0 * relayCpu / gSeconds / gRooms;
    state.counters["relay_cpu_pct"] = 100.0 * relayCpu / gSeconds;
    state.counters["forwarded_per_s"] = static_cast<double>(forwarded) / gSeconds;
    state.counters["latency_p50_us"] = latency.PercentileUs(0.5);
    state.counters["latency_p99_us"] = latency.PercentileUs(0.99);
    state.counters["delivered_pct"] = sent == 0 ? 0.0 : 100.0 * static_cast<double>(latency.Count) / static_cast<double>(sent);
  }
}
BENCHMARK(BM_RelayFullRooms)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// The CI smoke run passes a small --benchmark_min_time: a short run then.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string flag = "--benchmark_min_time=";
    if (arg.rfind(flag, 0) == 0 && std::atof(arg.c_str() + flag.size()) < 1.0) {
      gRooms = 10;
      gSeconds = 1.0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
