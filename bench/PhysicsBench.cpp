// The 2D physics and navigation on a map-sized scene: 200 static boxes (half extents 1.5 x 1.0, a
// 20 x 10 grid 10 units apart in x and 20 in y over a 200 x 200 world, turned 0, 0.3, 0.6, 0.9,
// 1.2 rad in turn) and 22 characters (circles of radius 0.5) walking at 5 units/s toward random
// waypoints, their velocity set every tick.
//   BM_PhysicsStep      one physics step of 1/60 s (counters: per-step median and p99, us)
//   BM_LineCasts100     100 line casts from the characters with random offsets in [-20, 20]^2
//   BM_PathQuery        one path across a navigation mesh covering the world
// Doubles are used only to build the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Frame.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitComponents.h"
#include "platform/simkit/KitSystems.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/MapGeometry.h"
#include "platform/simkit/NavMesh.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/Record.h"
#include "platform/simkit/Simulation.h"
#include "platform/simkit/Transform2D.h"

// The globals record has external linkage (a named namespace): its constants, which this file
// does not all use, would warn as unused in an anonymous one.
namespace physics_bench {

#define BENCH_GLOBALS_FIELDS(FIELD, ARRAY, GAP)              \
  FIELD(0, ::simkit::AssetRefMap, Map)                       \
  FIELD(8, ::simkit::FP, DeltaTime)                          \
  FIELD(16, ::simkit::NavMeshRegionMask, NavMeshRegions)     \
  FIELD(24, ::simkit::RNGSession, RngSession)                \
  FIELD(40, ::simkit::FrameMetaData, FrameMetaData)          \
  FIELD(64, ::simkit::BitSet256, Systems)                    \
  FIELD(96, ::simkit::PhysicsSceneSettings, PhysicsSettings)
struct BenchGlobals {
  SIMKIT_RECORD(BenchGlobals, BENCH_GLOBALS_FIELDS, 328, 19)
};

}  // namespace physics_bench

namespace {

using namespace simkit;

using physics_bench::BenchGlobals;

FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }

struct World {
  std::shared_ptr<Map> map = std::make_shared<Map>();
  std::unique_ptr<FrameContext> context;
  std::unique_ptr<Frame> frame;
  std::vector<EntityRef> characters;
  std::vector<FPVector2> targets;  // a pool of random waypoints
  std::vector<FPVector2> offsets;  // random cast offsets
  size_t nextTarget = 0;

  World() {
    RegisterKitComponents();
    map->Path = "Resources/DB/BenchMap";
    map->WorldSizeX = map->WorldSizeY = 200;
    map->GridSize = 10;
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 20; ++col) {
        StaticCollider2D c;
        c.Position = {F(-95 + 10 * col), F(-90 + 20 * row)};
        c.Rotation = F(0.3 * ((row * 20 + col) % 5));
        c.Shape = Shape2D::MakeBox({F(1.5), F(1.0)});
        c.Layer = 11;
        map->StaticColliders.push_back(c);
      }
    BuildMapGeometry(*map);
    AssetDB::Builder builder;
    builder.Add(map, "bench");
    KitSettings settings;
    auto layout = std::make_shared<const FrameLayout>(settings, GlobalsLayoutFor<BenchGlobals>());
    std::vector<std::unique_ptr<SystemBase>> systems;
    systems.push_back(std::make_unique<PhysicsSystem2D>());
    context = std::make_unique<FrameContext>(layout, std::move(systems));
    context->Assets = builder.Build();
    frame = std::make_unique<Frame>(layout);
    Simulation sim(*context);
    StartParameters p;
    p.Map = AssetRefMap{map->Id};
    sim.Start(*frame, p);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> world(-95, 95), offset(-20, 20);
    for (int i = 0; i < 4096; ++i) targets.push_back({F(world(rng)), F(world(rng))});
    for (int i = 0; i < 4096; ++i) offsets.push_back({F(offset(rng)), F(offset(rng))});
    for (int i = 0; i < 22; ++i) {
      const EntityRef e = frame->Create();
      // Start between the rows of boxes.
      frame->Add<Transform2D>(e, {{F(-90 + 8 * i), F(-80 + 10 * (i % 2))}, {}});
      frame->Add<PhysicsBody2D>(e);
      PhysicsCollider2D c{};
      c.Layer = 8;
      c.Shape = Shape2D::MakeCircle(F(0.5));
      frame->Add<PhysicsCollider2D>(e, c);
      characters.push_back(e);
    }
    waypoints.resize(characters.size());
    for (auto& w : waypoints) w = NextTarget();
  }

  FPVector2 NextTarget() { return targets[nextTarget++ % targets.size()]; }

  // The rules' part of a tick: head for the waypoint at 5 units/s, a new one once within 1.
  void Steer() {
    for (size_t i = 0; i < characters.size(); ++i) {
      const FPVector2 at = frame->Get<Transform2D>(characters[i]).Position;
      if (FPVector2::DistanceSquared(at, waypoints[i]) < FP::FromInt(1)) waypoints[i] = NextTarget();
      frame->Get<PhysicsBody2D>(characters[i]).Velocity = (waypoints[i] - at).Normalized() * FP::FromInt(5);
    }
  }

  std::vector<FPVector2> waypoints;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_PhysicsStep(benchmark::State& state) {
  World& w = TheWorld();
  PhysicsSystem2D& physics = static_cast<PhysicsSystem2D&>(*w.context->Systems()[0]);
  std::vector<double> samples;
  samples.reserve(1 << 20);
  for (auto _ : state) {
    w.Steer();
    const auto t0 = std::chrono::steady_clock::now();
    physics.Update(*w.frame);
    const auto t1 = std::chrono::steady_clock::now();
    if (samples.size() < samples.capacity()) samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.empty()) {
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  }
}
BENCHMARK(BM_PhysicsStep);

void BM_LineCasts100(benchmark::State& state) {
  World& w = TheWorld();
  size_t k = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    Physics2D physics(*w.frame, w.map.get());
    for (int i = 0; i < 100; ++i) {
      const FPVector2 from = w.frame->Get<Transform2D>(w.characters[static_cast<size_t>(i) % w.characters.size()]).Position;
      const FPVector2 to = from + w.offsets[k++ % w.offsets.size()];
      hits += physics.LineCast(from, to, 1 << 11, 15).has_value();
    }
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_LineCasts100);

void BM_PathQuery(benchmark::State& state) {
  // A navigation mesh over the world in cells of 4 units, leaving out the cells the boxes cover.
  static const NavMesh mesh = [] {
    const World& w = TheWorld();
    const int cells = 50;
    std::vector<FPVector2> v;
    for (int y = 0; y <= cells; ++y)
      for (int x = 0; x <= cells; ++x) v.push_back({FP::FromInt(-100 + 4 * x), FP::FromInt(-100 + 4 * y)});
    std::vector<NavMeshTriangle> t;
    Frame& f = *w.frame;
    Physics2D physics(f, w.map.get());
    auto at = [&](int x, int y) { return y * (cells + 1) + x; };
    for (int y = 0; y < cells; ++y)
      for (int x = 0; x < cells; ++x) {
        const FPVector2 centre{FP::FromInt(-98 + 4 * x), FP::FromInt(-98 + 4 * y)};
        if (!physics.OverlapBox(centre, {}, {FP::FromInt(2), FP::FromInt(2)}, 1 << 11, 1).Empty()) continue;
        t.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), 0});
        t.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1), 0});
      }
    return NavMesh::Create("bench", v, t, 10).Value();
  }();
  FPVector2 out[64];
  bool truncated = false;
  int32_t n = 0;
  for (auto _ : state) n += mesh.FindPath({F(-97), F(-97)}, {F(97), F(97)}, {}, out, truncated);
  state.counters["waypoints"] = mesh.FindPath({F(-97), F(-97)}, {F(97), F(97)}, {}, out, truncated);
  state.counters["triangles"] = static_cast<double>(mesh.Triangles().size());
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PathQuery);

}  // namespace
