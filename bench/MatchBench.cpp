// Whole Solo matches on Map1 with the real content, as the headless runner plays them: one tick with
// 22 players in play (10 bots and 12 humans on the built-in script, with the map's monsters, its
// train and the shots they fire), its median and worst case over a stretch of the match and its
// cost by system; and a whole match, start to end, against real time.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/FrameContext.h"
#include "platform/simkit/Simulation.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/HeadlessScripts.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/rules/Utilities.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kSeed = 3;
constexpr int32_t kBots = 10;
constexpr int32_t kHumans = 12;
// The stretch of the match timed: play is on (from tick 181) and everybody has met somebody.
constexpr int32_t kFirstTick = 300;
constexpr int32_t kLastTick = 700;

std::shared_ptr<const simkit::AssetDB> Content() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  return assets ? assets.Value() : nullptr;
}

std::unique_ptr<Sim::LocalMatch> MakeMatch(int32_t seed, int32_t bots, int32_t humans) {
  auto assets = Content();
  if (!assets) return nullptr;
  Sim::RuntimeConfig config = Sim::BuildRuntimeConfig(Sim::GameMode::Solo, seed, bots, assets.get());
  std::vector<std::vector<uint8_t>> players;
  for (int32_t i = 0; i < humans; ++i) {
    Sim::RuntimePlayer p;
    p.StartPosition = Sim::BuiltHumanStart(Sim::GameMode::Solo, seed, config.AICount, i, assets.get());
    players.push_back(Sim::RuntimePlayer::ToByteArray(p).Value());
  }
  simkit::KitSettings settings;
  settings.WorkerCount = 1;  // as the runner plays
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), players, settings, assets);
  if (!created) return nullptr;
  auto match = std::move(created).Value();
  match->SetScript(Sim::BuiltInInputs(Sim::GameMode::Solo, seed));
  return match;
}

std::unique_ptr<Sim::LocalMatch> MatchAtFirstTick() {
  auto match = MakeMatch(kSeed, kBots, kHumans);
  if (match) match->Run(kFirstTick, false);
  return match;
}

void Describe(benchmark::State& state, Sim::Frame& f) {
  state.counters["players_alive"] = Sim::Utilities::GetRemainPlayerCount(f);
  state.counters["characters_alive"] = Sim::Utilities::GetRemainCharacterCount(f);
  int32_t shots = 0;
  f.ForEach<Sim::Projectile>([&](simkit::EntityRef, Sim::Projectile&) { ++shots; });
  state.counters["shots"] = shots;
  state.counters["entities"] = f.EntityCount();
}

void SetPercentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["worst_us"] = us.back();
}

// The slowest tick of the stretch with each tick taken at its fastest over the stretch's
// repetitions: the code's own worst case, with the machine's one-off stalls filtered out.
void SetSlowestAtFastest(benchmark::State& state, const std::map<int32_t, double>& fastest) {
  if (fastest.empty()) return;
  auto slowest = fastest.begin();
  for (auto it = fastest.begin(); it != fastest.end(); ++it)
    if (it->second > slowest->second) slowest = it;
  state.counters["slowest_at_fastest_us"] = slowest->second;
  state.counters["slowest_tick"] = slowest->first;
}

// One tick of the stretch per iteration; at its end the match starts again (untimed).
void BM_SoloTick22Players(benchmark::State& state) {
  auto match = MatchAtFirstTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Describe(state, match->CurrentFrame());
  state.counters["frame_bytes"] = static_cast<double>(match->CurrentFrame().BlockBytes());
  std::vector<double> us;
  std::map<int32_t, double> fastest;  // by tick number
  for (auto _ : state) {
    if (match->CurrentFrame().Number() >= kLastTick) {
      state.PauseTiming();
      match = MatchAtFirstTick();
      state.ResumeTiming();
    }
    const auto start = Clock::now();
    match->Step();
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    us.push_back(took);
    const int32_t tick = match->CurrentFrame().Number();
    auto [it, fresh] = fastest.emplace(tick, took);
    if (!fresh) it->second = std::min(it->second, took);
  }
  SetPercentiles(state, us);
  SetSlowestAtFastest(state, fastest);
}
BENCHMARK(BM_SoloTick22Players);

// The same ticks taken apart: the session's part (inputs) and each enabled system's Update, as
// the kit's tick runs them, in microseconds per tick.
void BM_SoloTickBySystem(benchmark::State& state) {
  auto match = MatchAtFirstTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  const Sim::FrameInputScript script = Sim::BuiltInInputs(Sim::GameMode::Solo, kSeed);
  Sim::FrameInputScript copy = script;
  std::vector<double> total;
  double inputs = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    Sim::Frame* f = &match->CurrentFrame();
    if (f->Number() >= kLastTick) {
      state.PauseTiming();
      match = MatchAtFirstTick();
      copy = script;
      f = &match->CurrentFrame();
      state.ResumeTiming();
    }
    simkit::FrameContext& context = *f->Context();
    const auto& systems = context.Systems();
    if (total.size() < systems.size()) total.resize(systems.size(), 0);
    // Simulation::Step, with a clock around each part.
    auto start = Clock::now();
    f->ReleaseEvents();
    f->SetNumber(f->Number() + 1);
    context.Tasks().BeginTick();
    for (int32_t slot = 0; slot < kHumans; ++slot) {
      Sim::Input input;
      bool repeatable = true;
      copy(*f, slot, f->Number(), input, repeatable);
      f->SetPlayerInput(slot, input);
    }
    auto now = Clock::now();
    inputs += std::chrono::duration<double, std::micro>(now - start).count();
    for (size_t i = 0; i < systems.size(); ++i) {
      if (!f->SystemBits().IsSet(static_cast<int32_t>(i))) continue;
      start = Clock::now();
      systems[i]->Update(*f);
      now = Clock::now();
      total[i] += std::chrono::duration<double, std::micro>(now - start).count();
    }
    f->EndOfTick();
    ++ticks;
  }
  if (ticks == 0) return;
  state.counters["inputs_us"] = inputs / static_cast<double>(ticks);
  const auto& systems = match->CurrentFrame().Context()->Systems();
  for (size_t i = 0; i < total.size() && i < systems.size(); ++i)
    state.counters[std::to_string(i) + "_" + std::string(systems[i]->Name()) + "_us"] = total[i] / static_cast<double>(ticks);
}
BENCHMARK(BM_SoloTickBySystem);

// The frame of the stretch's middle tick: its copy against memcpy of its bytes, and its checksum
// against xxHash64 of a buffer of its serialized size.
constexpr int32_t kFrameTick = (kFirstTick + kLastTick) / 2;

std::unique_ptr<Sim::LocalMatch>& MatchAtFrameTick() {
  static std::unique_ptr<Sim::LocalMatch> match = [] {
    auto m = MakeMatch(kSeed, kBots, kHumans);
    if (m) m->Run(kFrameTick, false);
    return m;
  }();
  return match;
}

void BM_SoloFrameCopy(benchmark::State& state) {
  auto& match = MatchAtFrameTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  const Sim::Frame& source = match->CurrentFrame();
  Sim::Frame target(source.SharedLayout());
  for (auto _ : state) {
    target.CopyFrom(source);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.BlockBytes()));
  state.counters["frame_bytes"] = static_cast<double>(source.BlockBytes());
}
BENCHMARK(BM_SoloFrameCopy);

void BM_SoloMemcpyOfFrameBytes(benchmark::State& state) {
  auto& match = MatchAtFrameTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  const Sim::Frame& source = match->CurrentFrame();
  std::vector<uint8_t> target(source.BlockBytes());
  for (auto _ : state) {
    std::memcpy(target.data(), source.BlockData(), source.BlockBytes());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.BlockBytes()));
}
BENCHMARK(BM_SoloMemcpyOfFrameBytes);

void BM_SoloFrameChecksum(benchmark::State& state) {
  auto& match = MatchAtFrameTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  const Sim::Frame& frame = match->CurrentFrame();
  for (auto _ : state) benchmark::DoNotOptimize(frame.CalculateChecksum());
  state.counters["serialized_bytes"] = static_cast<double>(frame.Serialize().size());
}
BENCHMARK(BM_SoloFrameChecksum);

void BM_SoloXXH64OfSerializedSize(benchmark::State& state) {
  auto& match = MatchAtFrameTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  const std::vector<uint8_t> bytes = match->CurrentFrame().Serialize();
  for (auto _ : state) benchmark::DoNotOptimize(XXH64(bytes.data(), bytes.size(), 0));
  state.counters["serialized_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SoloXXH64OfSerializedSize);

// A rollback with the real systems: the frame of tick 300 of the 22-player match restored, then
// 8 ticks simulated again with the humans' scripted inputs, as a peer does when its verified frame
// moves 8 ticks behind its prediction.
void BM_SoloRollback8Ticks(benchmark::State& state) {
  auto match = MatchAtFirstTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Sim::Frame& live = match->CurrentFrame();
  simkit::FrameContext& context = *live.Context();
  Sim::Frame saved(live.SharedLayout());
  saved.CopyFrom(live);
  saved.SetContext(&context);
  Sim::Frame work(live.SharedLayout());
  simkit::Simulation simulation(context);
  const Sim::FrameInputScript script = Sim::BuiltInInputs(Sim::GameMode::Solo, kSeed);
  Sim::FrameInputScript inputs = script;
  const std::function<void(simkit::Frame&)> apply = [&](simkit::Frame& frame) {
    auto& f = static_cast<Sim::Frame&>(frame);
    for (int32_t slot = 0; slot < kHumans; ++slot) {
      Sim::Input input;
      bool repeatable = true;
      inputs(f, slot, f.Number(), input, repeatable);
      f.SetPlayerInput(slot, input);
    }
  };
  uint64_t checksum = 0;
  for (auto _ : state) {
    inputs = script;  // the script keeps state from tick to tick: each rollback starts it afresh
    context.Hooks.Restore(work, saved);
    for (int32_t t = 0; t < 8; ++t) simulation.Step(work, apply);
    work.ReleaseEvents();
    benchmark::DoNotOptimize(work.BlockData());
  }
  checksum = work.CalculateChecksum();
  state.counters["frame_bytes"] = static_cast<double>(work.BlockBytes());
  state.counters["tick_after"] = work.Number();
  benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_SoloRollback8Ticks)->Unit(benchmark::kMicrosecond);

// A whole match as scripts/run plays it (six bots, one human), to its end; x_realtime is match
// time over wall time.
void BM_WholeSoloMatch(benchmark::State& state) {
  const int32_t seed = static_cast<int32_t>(state.range(0));
  int64_t ticks = 0;
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto match = MakeMatch(seed, 6, 1);
    if (!match) {
      state.SkipWithError("no content");
      return;
    }
    state.ResumeTiming();
    const auto start = Clock::now();
    ticks = match->Run(Sim::MatchTimeCapTicks(simkit::KitSettings::Default().DeltaTime), true);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double matchSeconds = static_cast<double>(ticks) * simkit::KitSettings::Default().DeltaTime.RawValue / 65536.0;
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["x_realtime"] = matchSeconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_WholeSoloMatch)->ArgName("seed")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Exactly three minutes of match time (10800 ticks) with ten bots and twelve humans: the match
// goes on after its end (the winner and the monsters), as a longer match would.
void BM_SoloMatchThreeMinutes22Players(benchmark::State& state) {
  double wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto match = MakeMatch(kSeed, kBots, kHumans);
    if (!match) {
      state.SkipWithError("no content");
      return;
    }
    state.ResumeTiming();
    const auto start = Clock::now();
    match->Run(10800, false);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double matchSeconds = 10800.0 * simkit::KitSettings::Default().DeltaTime.RawValue / 65536.0;
  state.counters["x_realtime"] = matchSeconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_SoloMatchThreeMinutes22Players)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Start-up of every runner: the content's files read (once, outside the loop), then parsed,
// checked and built into the asset database.
void BM_LoadContent(benchmark::State& state) {
  const auto files = Sim::Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
  if (!files) {
    state.SkipWithError("no content");
    return;
  }
  for (auto _ : state) {
    auto assets = Sim::Content::LoadContent(files.Value(), KROTHALS_CONTENT_DIR);
    if (!assets) state.SkipWithError(assets.Error().c_str());
    benchmark::DoNotOptimize(assets);
  }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMicrosecond);

}  // namespace
