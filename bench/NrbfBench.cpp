// Reading the data tables: each fixture stream from memory into the object graph, and bound to
// its row structs; all thirteen tables in one go (the load at first use); and the JSON dump of
// the largest table. The fixtures are the repository's (tests/fixtures/nrbf/).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/TableBinding.h"
#include "platform/nrbf/Json.h"
#include "platform/nrbf/Reader.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(KROTHALS_FIXTURE_DIR) / "nrbf" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fixture not found: %s\n", path.c_str());
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class Row>
const std::vector<uint8_t>& Bytes() {
  static const std::vector<uint8_t> bytes = Fixture(std::string(Row::ClassName));
  return bytes;
}

const std::vector<uint8_t>& LanguageBytes() {
  static const std::vector<uint8_t> bytes = Fixture("LanguageTable");
  return bytes;
}

void ReadGraph(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  for (auto _ : state) {
    auto graph = nrbf::Read(bytes);
    if (!graph) state.SkipWithError(graph.What().c_str());
    benchmark::DoNotOptimize(graph);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

template <class Row>
void BM_ReadGraph(benchmark::State& state) {
  ReadGraph(state, Bytes<Row>());
}

template <class Row>
void BM_ReadAndBind(benchmark::State& state) {
  for (auto _ : state) {
    auto table = ReadTable<Row>(Bytes<Row>());
    if (!table) state.SkipWithError(table.What().c_str());
    benchmark::DoNotOptimize(table);
  }
}

void BM_ReadGraph_LanguageTable(benchmark::State& state) { ReadGraph(state, LanguageBytes()); }

void BM_ReadAndBind_LanguageTable(benchmark::State& state) {
  for (auto _ : state) {
    auto table = ReadLanguageTable(LanguageBytes());
    if (!table) state.SkipWithError(table.What().c_str());
    benchmark::DoNotOptimize(table);
  }
}

// All twelve tables and the language table, read and bound, as on the first use of the tables.
void BM_ReadAndBindAllThirteen(benchmark::State& state) {
  for (auto _ : state) {
    bool ok = true;
    ForEachTableRow([&](auto row) {
      using Row = typename decltype(row)::type;
      auto table = ReadTable<Row>(Bytes<Row>());
      ok = ok && table.Ok();
      benchmark::DoNotOptimize(table);
    });
    auto language = ReadLanguageTable(LanguageBytes());
    ok = ok && language.Ok();
    benchmark::DoNotOptimize(language);
    if (!ok) state.SkipWithError("a table did not read");
  }
}

void BM_DumpLargest(benchmark::State& state) {
  auto graph = nrbf::Read(Bytes<TrophyLeagueTable>());
  if (!graph) {
    state.SkipWithError(graph.What().c_str());
    return;
  }
  for (auto _ : state) {
    auto json = nrbf::DumpDictionary(graph.Value());
    benchmark::DoNotOptimize(json);
  }
}

void BM_ReadAndDumpLargest(benchmark::State& state) {
  for (auto _ : state) {
    auto graph = nrbf::Read(Bytes<TrophyLeagueTable>());
    auto json = nrbf::DumpDictionary(graph.Value());
    benchmark::DoNotOptimize(json);
  }
}

template <class Row>
void RegisterTable() {
  const std::string name(Row::ClassName);
  benchmark::RegisterBenchmark(("BM_ReadGraph/" + name).c_str(), BM_ReadGraph<Row>)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("BM_ReadAndBind/" + name).c_str(), BM_ReadAndBind<Row>)->Unit(benchmark::kMicrosecond);
}

const bool registered = [] {
  ForEachTableRow([](auto row) { RegisterTable<typename decltype(row)::type>(); });
  return true;
}();

}  // namespace

BENCHMARK(BM_ReadGraph_LanguageTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndBind_LanguageTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndBindAllThirteen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DumpLargest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndDumpLargest)->Unit(benchmark::kMicrosecond);
