// The client's tables and texts: the first use of TableManager (all twelve built content tables
// read and bound from memory), the first use of LanguageManager (the language table), a skill
// text with its three kinds of placeholders, and a FindAll pass over the trophy roads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "client/server/LanguageManager.h"
#include "client/server/TableManager.h"
#include "client/server/TableResources.h"
#include "client/server/Utilities.h"
#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/TableBinding.h"
#include "platform/engine/App.h"
#include "platform/engine/TextAsset.h"

namespace {

// An App whose "Tables/..." resources hold the built tables' bytes, read from disk once.
class TablesApp {
 public:
  TablesApp() {
    engine::AppConfig config;
    config.RandomSeed = 1;
    app = std::make_unique<engine::App>(std::move(config));
    auto add = [&](std::string_view name) {
      // A file that cannot be opened reads as no bytes, so the one emptiness check below covers
      // both a missing and an empty table.
      std::ifstream in(Krothals::BuiltTablesFolder() / std::string(name), std::ios::binary);
      // The extra parentheses around the first iterator keep the line from being parsed as a
      // function declaration.
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.empty()) {
        std::fprintf(stderr, "TablesBench: %s not built under %s\n", std::string(name).c_str(),
                     Krothals::BuiltTablesFolder().c_str());
        // The constructor carries on after a missing table, so that one run names all that are
        // absent. The benchmarks test this flag and skip themselves.
        ok = false;
      }
      app->Resources().Add("Tables/" + std::string(name), std::make_shared<engine::TextAsset>(std::move(bytes)));
    };
    // The argument only carries the row type, whose ClassName is also the file name. A table added
    // to ForEachTableRow is therefore picked up here without a change.
    ForEachTableRow([&](auto row) { add(decltype(row)::type::ClassName); });
    add(kLanguageTableName);
  }

  std::unique_ptr<engine::App> app;
  bool ok = true;
};

// The files are read when the first benchmark asks for them, and the App then lives until the
// process ends, so every Unload and reload finds the same resources in memory.
TablesApp& Shared() {
  static TablesApp tables;
  return tables;
}

void BM_TableManagerFirstUse(benchmark::State& state) {
  if (!Shared().ok) return state.SkipWithError("tables not built");
  for (auto _ : state) {
    // Dropping the previous instance is what makes the next Instance() load again. It happens
    // inside the timed loop, so the figure includes freeing the old tables.
    Krothals::TableManager::Unload();
    benchmark::DoNotOptimize(&Krothals::TableManager::Instance());
  }
}
BENCHMARK(BM_TableManagerFirstUse)->Unit(benchmark::kMicrosecond);

void BM_LanguageManagerFirstUse(benchmark::State& state) {
  if (!Shared().ok) return state.SkipWithError("tables not built");
  for (auto _ : state) {
    Krothals::LanguageManager::Unload();
    // The reload also reads the game settings and picks the language column, as Instance() does on
    // each first use.
    benchmark::DoNotOptimize(&Krothals::LanguageManager::Instance());
  }
}
BENCHMARK(BM_LanguageManagerFirstUse)->Unit(benchmark::kMicrosecond);

void BM_CalculatedSkillString(benchmark::State& state) {
  if (!Shared().ok) return state.SkipWithError("tables not built");
  // Makes the tables before the loop, so that their loading is not counted in the first text.
  Krothals::TableManager::Instance();
  const std::string text = "Damage <skill,20401,1>, heals <skill_percent,20401,2>% for <2/0.5> s";
  for (auto _ : state) benchmark::DoNotOptimize(Krothals::Utilities::GetCalculatedSkillString(text, 7, true));
}
BENCHMARK(BM_CalculatedSkillString)->Unit(benchmark::kMicrosecond);

void BM_FindAllTrophyRoad(benchmark::State& state) {
  if (!Shared().ok) return state.SkipWithError("tables not built");
  const auto& road = Krothals::TableManager::Instance().TrophyLeagueTable;
  int32_t trophies = 1500;
  // The predicate holds trophies by reference, so that variable must live as long as the predicate
  // may run. FindAll is called once, outside the loop; the timed part is walking its result.
  auto reached = road.FindAll([&](const TrophyLeagueTable& row) { return row.Id == -1 && row.Trophy <= trophies; });
  for (auto _ : state) {
    int32_t count = 0;
    // Summing a field makes the loop read each matching row, and the sum is then handed to
    // DoNotOptimize so the walk cannot be removed.
    for (const TrophyLeagueTable& row : reached) count += row.Step;
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_FindAllTrophyRoad);

}  // namespace
