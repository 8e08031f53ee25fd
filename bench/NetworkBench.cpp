// The game-server request queue against the loopback double: 1,000 queued requests per run,
// next to the same 1,000 POSTs made without the queue.
//
//   BM_Queue        NetworkManager::Request x 1000, the app stepped until the last is answered
//   BM_HttpClient   the same POSTs one after another through http::Client (no queue, no frames)
//   BM_BareCurl     the same POSTs through one reused libcurl easy handle (curl_easy_perform)
//
// Wall time gives requests per second; the main thread's CPU time per request (cpu_us/request)
// is what each layer costs on the game's thread, independent of the server's latency: the
// queue's own overhead is BM_Queue's figure less BM_HttpClient's (less BM_BareCurl's for the
// whole client side). A server that sends its answer in two small writes without TCP_NODELAY
// makes every exchange wait for the client's delayed ACK (tens of milliseconds); that shows in
// the wall time of all three alike, not in the CPU figures.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/gameserver_double/GameServerDouble.h"
#include "client/server/NetworkManager.h"
#include "client/shell/SuperObject.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/http/Client.h"
#include "platform/http/ServerUrl.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRequests = 1000;
constexpr const char* kBody = R"({"unit_id":101})";
constexpr const char* kAnswer = R"({"result":0})";

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

gameserver::GameServerDouble& Server() {
  static gameserver::GameServerDouble server;
  static const bool scripted = [] {
    server.Answer("/unitSelect", {.Status = 200, .Body = kAnswer});
    return true;
  }();
  (void)scripted;
  return server;
}

void Report(benchmark::State& state, double cpuSeconds) {
  const double requests = static_cast<double>(state.iterations()) * kRequests;
  state.SetItemsProcessed(static_cast<int64_t>(requests));
  state.counters["requests/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
  state.counters["cpu_us/request"] = cpuSeconds * 1e6 / requests;
}

void BM_Queue(benchmark::State& state) {
  setenv(http::ServerUrlVariable, Server().Url().c_str(), 1);
  engine::LogCapture quiet;
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  engine::App app(std::move(config));
  Krothals::AddSystemTemplates(app.Resources());
  app.AddStartupHook(Krothals::SuperObject::OnRuntimeInitialize);
  app.Scenes().Register("Start", [](engine::Scene&) {});
  app.Scenes().LoadScene("Start");
  Krothals::NetworkManager* manager = Krothals::NetworkManager::Instance();
  http::Client& client = manager->HttpClient();

  double cpu = 0;
  std::vector<std::shared_ptr<Krothals::RequestHandler<Krothals::JsonStructs::BaseResponse>>> handlers;
  handlers.reserve(kRequests);
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    handlers.clear();
    for (int i = 0; i < kRequests; ++i) {
      Krothals::JsonStructs::RequestUnitSelect request;
      request.unit_id = 101;
      handlers.push_back(manager->Request<Krothals::JsonStructs::RequestUnitSelect,
                                          Krothals::JsonStructs::BaseResponse>(request));
    }
    while (!handlers.back()->IsCompleted()) {
      client.Wait(100ms);  // until the answer's socket is readable
      app.Step(1.0 / 60);
    }
    cpu += ThreadCpuSeconds() - start;
  }
  Report(state, cpu);
}
BENCHMARK(BM_Queue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpClient(benchmark::State& state) {
  const std::string url = Server().Url() + "/unitSelect";
  http::Client client;
  double cpu = 0;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < kRequests; ++i) {
      auto transfer = client.Post({url, {{"Content-Type", "application/json"}}, kBody});
      client.Poll();
      while (!transfer->IsDone()) {
        client.Wait(100ms);
        client.Poll();
      }
      benchmark::DoNotOptimize(transfer->Body().size());
    }
    cpu += ThreadCpuSeconds() - start;
  }
  Report(state, cpu);
}
BENCHMARK(BM_HttpClient)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_BareCurl(benchmark::State& state) {
  const std::string url = Server().Url() + "/unitSelect";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  double cpu = 0;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < kRequests; ++i) {
      if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("POST failed");
    }
    cpu += ThreadCpuSeconds() - start;
  }
  Report(state, cpu);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_BareCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
