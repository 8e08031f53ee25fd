// Whole Solo matches on Map1 with the real content, as the headless runner plays them: one tick with
// 22 players in play (10 bots and 12 humans on the built-in script, with the map's monsters, its
// train and the shots they fire), its median and worst case over a stretch of the match and its
// cost by system; and a whole match, start to end, against real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/FrameContext.h"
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
  state.counters["worst_us"] = us.back();
}

// One tick of the stretch per iteration; at its end the match starts again (untimed).
void BM_SoloTick22Players(benchmark::State& state) {
  auto match = MatchAtFirstTick();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Describe(state, match->CurrentFrame());
  std::vector<double> us;
  for (auto _ : state) {
    if (match->CurrentFrame().Number() >= kLastTick) {
      state.PauseTiming();
      match = MatchAtFirstTick();
      state.ResumeTiming();
    }
    const auto start = Clock::now();
    match->Step();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  SetPercentiles(state, us);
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
