// The item pass (gliding and pick-up) with 100 items on Map1: the 63 placed items of a Solo match
// and 37 dropped ones, with 22 idle players whose reach queries run every pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FrameContext.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Item.h"
#include "simulation/model/Player.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/systems/ItemSystem.h"

namespace {

constexpr int kPlayers = 22;
constexpr int kItems = 100;
constexpr int kItemSystem = 11;

std::unique_ptr<Sim::LocalMatch> MakeMatch() {
  static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
  if (!assets) return nullptr;
  Sim::RuntimeConfig config;
  config.Seed = 3;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  config.GameMode = Sim::GameMode::Solo;
  std::vector<std::vector<uint8_t>> players;
  for (int i = 0; i < kPlayers; ++i) {
    Sim::RuntimePlayer p;
    p.StartPosition = {simkit::FP::FromInt(-30 + (i % 6) * 12), simkit::FP::FromInt(-24 + (i / 6) * 14)};
    players.push_back(Sim::RuntimePlayer::ToByteArray(p).Value());
  }
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), players,
                                         simkit::KitSettings::Default(), assets.Value());
  if (!created) return nullptr;
  auto match = std::move(created).Value();
  for (int t = 0; t < 200; ++t) match->Step();  // past the Ready countdown
  return match;
}

void BM_ItemPass(benchmark::State& state) {
  auto match = MakeMatch();
  if (!match) {
    state.SkipWithError("no content");
    return;
  }
  Sim::Frame& f = match->CurrentFrame();
  // No item within the players' reach, so the count stays 100 however long the loop runs.
  std::vector<simkit::FPVector2> players;
  f.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player&) { players.push_back(f.Get<simkit::Transform2D>(e).Position); });
  auto nearPlayer = [&](simkit::FPVector2 p) {
    for (const simkit::FPVector2& q : players)
      if (simkit::FPVector2::Distance(p, q) < simkit::FP::FromInt(4)) return true;
    return false;
  };
  std::vector<simkit::EntityRef> reachable;
  f.ForEach<Sim::Item>([&](simkit::EntityRef e, Sim::Item& item) {
    if (nearPlayer(item.TargetPosition)) reachable.push_back(e);
  });
  for (const simkit::EntityRef e : reachable) f.Destroy(e);
  for (int i = 0; f.Count<Sim::Item>() < kItems && i < 1000; ++i) {
    const simkit::FPVector2 at{simkit::FP::FromInt(-36 + (i % 19) * 4), simkit::FP::FromInt(-31 + (i / 19) * 3)};
    if (!nearPlayer(at)) Sim::ItemSystem::CreateItem(f, at, static_cast<Sim::ItemType>(i % 4), 1, true);
  }
  simkit::FrameContext& context = *f.Context();
  simkit::SystemBase& pass = *context.Systems()[kItemSystem];
  for (auto _ : state) {
    context.Tasks().BeginTick();
    pass.Update(f);
    benchmark::ClobberMemory();
  }
  state.counters["items"] = f.Count<Sim::Item>();
  state.counters["players"] = kPlayers;
}
BENCHMARK(BM_ItemPass);

}  // namespace
