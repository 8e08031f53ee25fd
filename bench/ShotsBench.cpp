// 200 straight shots in flight on the tutorial map with the real content, among 20 characters:
// the projectile pass alone, and one whole tick (physics contacts and their handlers included).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Projectile.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/systems/ProjectileSystem.h"

namespace {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

constexpr int kShots = 200;
constexpr int kCharacters = 20;

// The constructor fills the match once and keeps a copy of the resulting frame in saved. The
// benchmarks copy saved back over the live frame before each pass, so they all start from the same
// state.
struct ShotsMatch {
  ShotsMatch() : match(Config(), Assets()) {
    Sim::Frame& f = match.CurrentFrame();
    std::vector<EntityRef> shooters;
    for (int i = 0; i < kCharacters; ++i) {
      const EntityRef e = f.Create();
      Sim::Character& c = f.Add<Sim::Character>(e);
      c.EntityRef = e;
      c.HP = c.MaxHP = 1'000'000'000;
      c.Buffs(f.AllocateList<Sim::CharacterBuff>(8));
      // A grid of five columns and four rows: x runs from -20 to 20 in steps of 10, y from -40 to
      // 20 in steps of 20. Character 7 stands at (0, -20).
      f.Add<simkit::Transform2D>(e, simkit::Transform2D{{FP::FromInt(-20 + 10 * (i % 5)), FP::FromInt(-40 + 20 * (i / 5))}, FP{}});
      f.Add<simkit::PhysicsBody2D>(e);
      simkit::PhysicsCollider2D collider{};
      collider.Layer = simkit::PhysicsLayers::Character;
      collider.Shape = simkit::Shape2D::MakeCircle(FP::FromRaw(32768));
      f.Add<simkit::PhysicsCollider2D>(e, collider);
      shooters.push_back(e);
    }
    Sim::SkillSpec skill;
    skill.Projectile = 10601;  // penetrating: the shots fly on through the characters
    Sim::SkillAction attack{};
    attack.EventType = Sim::SkillEventType::Attack;
    attack.Value = attack.RawValue = FP::FromInt(1);
    for (int i = 0; i < kShots; ++i) {
      // Multiplying before dividing, in 64 bits, loses less than one raw unit to truncation. Shot
      // 1 gets raw angle 2058, shot 100 gets 205887 (half the turn) and shot 199 gets 409715,
      // short of the full turn, so no direction occurs twice.
      const FP angle = FP::FromRaw(static_cast<int64_t>(i) * 411774 / kShots);  // all around
      // The shooters take turns, so each of the 20 fires ten shots, a tenth of a turn apart.
      const EntityRef shot = Sim::Characters::CreateProjectile(f, shooters[static_cast<size_t>(i % kCharacters)], skill,
                                                               std::span<const Sim::SkillAction>(&attack, 1), angle,
                                                               simkit::NullableFP::Empty(), FP{});
      f.Get<Sim::Projectile>(shot).Time = FP::FromInt(1000);  // none expires during a run
    }
    // One tick runs before the copy is taken, which keeps the work of the first tick out of the
    // timed passes. The reference f is read again afterwards, so Step must leave the current frame
    // in the same object.
    match.Step();
    saved = std::make_unique<Sim::Frame>(f.SharedLayout());
    saved->CopyFrom(f);
  }
  static Sim::RuntimeConfig Config() {
    Sim::RuntimeConfig config;
    config.Seed = 3;
    config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map_Tutorial");
    config.GameMode = Sim::GameMode::Tutorial;
    return config;
  }
  static std::shared_ptr<const simkit::AssetDB> Assets() {
    // Loaded on the first call and kept for the whole process. A failed load gives a null pointer
    // to the match's constructor.
    static auto assets = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    return assets ? assets.Value() : nullptr;
  }

  Sim::HeadlessMatch match;
  std::unique_ptr<Sim::Frame> saved;
};

// Built by whichever benchmark runs first, before its timed loop, and then shared by both. Since
// each leaves the match changed, neither may rely on the live frame without restoring it.
ShotsMatch& Match() {
  static ShotsMatch m;
  return m;
}

void BM_ProjectilePass200(benchmark::State& state) {
  ShotsMatch& m = Match();
  Sim::Frame& f = m.match.CurrentFrame();
  Sim::ProjectileSystem system;
  for (auto _ : state) {
    state.PauseTiming();
    f.CopyFrom(*m.saved);
    state.ResumeTiming();
    // The system is called directly, not through Step, so no physics or other system is in this
    // figure.
    system.Update(f);
    benchmark::ClobberMemory();
  }
  // Counts shots rather than passes, so the report also gives a rate per shot.
  state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ProjectilePass200);

void BM_TickWith200Shots(benchmark::State& state) {
  ShotsMatch& m = Match();
  Sim::Frame& f = m.match.CurrentFrame();
  for (auto _ : state) {
    state.PauseTiming();
    // Without this copy each iteration would continue from the previous tick, with shots further
    // along and hits already dealt.
    f.CopyFrom(*m.saved);
    state.ResumeTiming();
    m.match.Step();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickWith200Shots);

}  // namespace
