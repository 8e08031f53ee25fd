// Asset lookups as the rules make them: by id (a stored reference), by a stored path, and by a
// path built from a spec id ("Resources/DB/Tables/Skill" + id).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "simulation/model/AssetRefs.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace {

struct Fixture {
  std::shared_ptr<const simkit::AssetDB> Db;
  std::vector<std::string> Paths;
  std::vector<uint64_t> Ids;
  std::vector<int32_t> SkillIds;
};

// `count` skill specs.
const Fixture& MakeFixture(int count) {
  static std::vector<std::unique_ptr<Fixture>> made;
  for (const auto& f : made) {
    if (static_cast<int>(f->Ids.size()) == count) return *f;
  }
  auto f = std::make_unique<Fixture>();
  simkit::AssetDB::Builder builder;
  for (int i = 0; i < count; ++i) {
    auto spec = std::make_shared<Sim::SkillSpec>();
    spec->Path = Sim::SpecPaths::Skill(10000 + i);
    f->Paths.push_back(spec->Path);
    f->SkillIds.push_back(10000 + i);
    builder.Add(spec, "bench");
    f->Ids.push_back(spec->Id);
  }
  f->Db = builder.Build();
  made.push_back(std::move(f));
  return *made.back();
}

void BM_FindById(benchmark::State& state) {
  const Fixture& f = MakeFixture(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Db->Find(f.Ids[i]));
    if (++i == f.Ids.size()) i = 0;
  }
}
BENCHMARK(BM_FindById)->Arg(128)->Arg(4096);

void BM_FindAssetByRef(benchmark::State& state) {
  const Fixture& f = MakeFixture(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Db->FindAsset<Sim::SkillSpec>(Sim::AssetRefSkillSpec{f.Ids[i]}));
    if (++i == f.Ids.size()) i = 0;
  }
}
BENCHMARK(BM_FindAssetByRef)->Arg(128)->Arg(4096);

void BM_FindAssetByPath(benchmark::State& state) {
  const Fixture& f = MakeFixture(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Db->FindAsset<Sim::SkillSpec>(f.Paths[i]));
    if (++i == f.Paths.size()) i = 0;
  }
}
BENCHMARK(BM_FindAssetByPath)->Arg(128)->Arg(4096);

void BM_FindAssetByBuiltPath(benchmark::State& state) {
  const Fixture& f = MakeFixture(static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Db->FindAsset<Sim::SkillSpec>(Sim::SpecPaths::Skill(f.SkillIds[i])));
    if (++i == f.SkillIds.size()) i = 0;
  }
}
BENCHMARK(BM_FindAssetByBuiltPath)->Arg(128)->Arg(4096);

void BM_FindMissingPath(benchmark::State& state) {
  const Fixture& f = MakeFixture(static_cast<int>(state.range(0)));
  const std::string missing = "Resources/DB/Tables/Skill1";
  for (auto _ : state) benchmark::DoNotOptimize(f.Db->Find(missing));
}
BENCHMARK(BM_FindMissingPath)->Arg(4096);

}  // namespace
