// The player pass and the environment pass for 22 characters (human players on Map1 with the real
// content, walking and aiming from scripted inputs), each alone and as a whole tick, with the
// environment pass on 1 to 8 workers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FrameContext.h"
#include "simulation/LocalMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/NPC.h"
#include "simulation/model/RuntimeConfig.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/systems/SystemSetup.h"
#include "tests/simulation/RoomyContent.h"

namespace {

constexpr int kPlayers = 22;
constexpr int kCharacterSystem = 5;
constexpr int kPlayerSystem = 7;

// `roomy`: the content with the kit's default capacities, for a frame that gets more bodies than
// the match's rules make (the crowd below).
std::unique_ptr<Sim::LocalMatch> MakeMatch(int32_t workers, bool roomy = false) {
  static auto shipped = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  static auto withRoom = testcontent::LoadWithRoom(KROTHALS_CONTENT_DIR);
  const auto& assets = roomy ? withRoom : shipped;
  if (!assets) return nullptr;
  Sim::RuntimeConfig config;
  config.Seed = 3;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  config.GameMode = Sim::GameMode::Solo;
  const Sim::RobotType robots[] = {Sim::RobotType::Sharpshooter, Sim::RobotType::Cannoneer, Sim::RobotType::Guardian,
                                   Sim::RobotType::Marine, Sim::RobotType::Sniper};
  std::vector<std::vector<uint8_t>> players;
  for (int i = 0; i < kPlayers; ++i) {
    Sim::RuntimePlayer p;
    p.RobotType = robots[i % 5];
    p.PilotType = static_cast<Sim::PilotType>(1 + i % 6);
    p.StartPosition = {simkit::FP::FromInt(-30 + (i % 6) * 12), simkit::FP::FromInt(-24 + (i / 6) * 14)};
    players.push_back(Sim::RuntimePlayer::ToByteArray(p).Value());
  }
  simkit::KitSettings settings;
  settings.WorkerCount = workers;
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), players, settings, assets.Value());
  if (!created) return nullptr;
  auto match = std::move(created).Value();
  const Sim::InputScript script = Sim::ScriptedInputs(5);
  match->Inputs = [script](int32_t slot, int32_t tick, Sim::Input& input) {
    bool repeatable = true;
    script(slot, tick, input, repeatable);
    // Walking and aiming only: shots would pile up, as nothing removes them yet.
    input.Fire = {};
  };
  // Past the Ready countdown, so every system runs.
  for (int t = 0; t < 200; ++t) match->Step();
  return match;
}

void RunSystem(benchmark::State& state, int system, int32_t workers) {
  auto match = MakeMatch(workers);
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Sim::Frame& f = match->CurrentFrame();
  simkit::FrameContext& context = *f.Context();
  simkit::SystemBase& pass = *context.Systems()[system];
  for (auto _ : state) {
    context.Tasks().BeginTick();
    pass.Update(f);
    benchmark::ClobberMemory();
  }
  state.counters["characters"] = kPlayers;
}

void BM_PlayerPass(benchmark::State& state) { RunSystem(state, kPlayerSystem, 1); }

// The environment pass over many more characters (extra NPC bodies spread over the map), where
// the hand-off to the workers can pay for itself.
void BM_EnvironmentPassCrowd(benchmark::State& state) {
  auto match = MakeMatch(static_cast<int32_t>(state.range(0)), true);
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Sim::Frame& f = match->CurrentFrame();
  const int extra = static_cast<int>(state.range(1));
  for (int i = 0; i < extra; ++i) {
    const simkit::EntityRef e = f.Create();
    f.Add<Sim::Character>(e).EntityRef = e;
    f.Add<Sim::NPC>(e);
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{{simkit::FP::FromInt(-50 + i % 100), simkit::FP::FromInt(-50 + (i / 100) * 10)}, {}});
  }
  simkit::FrameContext& context = *f.Context();
  simkit::SystemBase& pass = *context.Systems()[kCharacterSystem];
  for (auto _ : state) {
    context.Tasks().BeginTick();
    pass.Update(f);
    benchmark::ClobberMemory();
  }
  state.counters["characters"] = kPlayers + extra;
}
// The extra bodies stay within the kit's 512 transforms beside the map's items, cars and monsters.
BENCHMARK(BM_EnvironmentPassCrowd)->ArgNames({"workers", "extra"})->ArgsProduct({{1, 8}, {200, 360}});
BENCHMARK(BM_PlayerPass);

void BM_EnvironmentPass(benchmark::State& state) { RunSystem(state, kCharacterSystem, static_cast<int32_t>(state.range(0))); }
BENCHMARK(BM_EnvironmentPass)->ArgName("workers")->Arg(1)->Arg(2)->Arg(4)->Arg(8);

// A whole tick of the match (every system, inputs polled through the session).
void BM_Tick(benchmark::State& state) {
  auto match = MakeMatch(static_cast<int32_t>(state.range(0)), true);
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  for (auto _ : state) match->Step();
}
BENCHMARK(BM_Tick)->ArgName("workers")->Arg(1)->Arg(8);

}  // namespace
