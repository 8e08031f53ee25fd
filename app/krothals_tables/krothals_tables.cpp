// krothals-tables: prints data tables as JSON, builds them from JSON, and times reading them.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/ToolInput.h"
#include "app/krothals_tables/TableJson.h"
#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/TableBinding.h"
#include "platform/nrbf/Json.h"
#include "platform/nrbf/Reader.h"

namespace {

constexpr int kBadInput = 2;
// The largest table is some tens of kilobytes; a table stream or source beyond this is not one.
constexpr uint64_t kMaxFileBytes = 64u << 20;
// Reads per file of `time`: enough for a steady median, bounded so the timings stay in memory.
constexpr int64_t kMaxRepeat = 100000;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "krothals-tables: %s\n", toolinput::OneLine(reason).c_str());
  return kBadInput;
}

// The whole file, or none with the reason (naming the file) in `error`.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string& error) {
  toolinput::FileText file = toolinput::ReadRegularFile(path, kMaxFileBytes);
  if (!file.Text) {
    error = file.Error;
    return std::nullopt;
  }
  return std::vector<uint8_t>(file.Text->begin(), file.Text->end());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int Dump(const std::string& file) {
  std::string error;
  auto bytes = ReadFile(file, error);
  if (!bytes) return Fail(error);
  auto graph = nrbf::Read(*bytes);
  if (!graph) return Fail(file + ": " + graph.What());
  auto json = nrbf::DumpDictionary(graph.Value());
  if (!json) return Fail(file + ": " + json.What());
  std::fwrite(json->data(), 1, json->size(), stdout);
  return 0;
}

// The bytes of table `name` built from `source`; throws TableJson::BadInput.
std::optional<nrbf::Result<std::vector<uint8_t>>> BuildTable(const std::string& name, const nlohmann::json& source) {
  if (name == kLanguageTableName) {
    const auto rows = TableJson::ReadRows<std::string, LanguageRow>(source);
    return WriteLanguageTable(rows);
  }
  std::optional<nrbf::Result<std::vector<uint8_t>>> result;
  ForEachTableRow([&](auto row) {
    using Row = typename decltype(row)::type;
    if (result || name != Row::ClassName) return;
    const auto rows = TableJson::ReadRows<int32_t, Row>(source);
    result = WriteTable<Row>(rows);
  });
  return result;
}

std::string TableNames() {
  std::string names;
  ForEachTableRow([&](auto row) { names += std::string(decltype(row)::type::ClassName) + ", "; });
  return names + std::string(kLanguageTableName);
}

int Build(const std::string& table, const std::string& source, const std::string& out) {
  std::string error;
  const auto text = ReadFile(source, error);
  if (!text) return Fail(error);
  nlohmann::json json;
  try {
    json = TableJson::Parse(std::string(text->begin(), text->end()));
  } catch (const TableJson::BadInput& e) {
    return Fail(source + ": " + e.Reason);
  }
  std::optional<nrbf::Result<std::vector<uint8_t>>> bytes;
  try {
    bytes = BuildTable(table, json);
  } catch (const TableJson::BadInput& e) {
    return Fail(source + ": " + e.Reason);
  }
  if (!bytes) return Fail("unknown table " + table + " (tables: " + TableNames() + ")");
  if (!*bytes) return Fail(source + ": " + bytes->What());
  if (!WriteFile(out, bytes->Value())) return Fail(out + ": cannot be written");
  return 0;
}

int Time(int repeat, const std::vector<std::string>& files) {
  nlohmann::ordered_json result;
  double all = 0;
  for (const std::string& file : files) {
    std::string error;
    auto bytes = ReadFile(file, error);
    if (!bytes) return Fail(error);
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(repeat));
    for (int i = 0; i < repeat; ++i) {
      const auto start = std::chrono::steady_clock::now();
      auto graph = nrbf::Read(*bytes);
      const auto end = std::chrono::steady_clock::now();
      if (!graph) return Fail(file + ": " + graph.What());
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    const size_t n = micros.size();
    const double median = n % 2 == 1 ? micros[n / 2] : (micros[n / 2 - 1] + micros[n / 2]) / 2;
    result[file] = median;
    all += median;
  }
  result["all"] = all;
  std::printf("%s\n", result.dump().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Prints data tables (MS-NRBF) as JSON, builds them from JSON, and times reading them."};
  app.require_subcommand(1);

  std::string dumpFile;
  auto* dump = app.add_subcommand("dump", "print the stream's dictionary as a JSON list of [key, row] pairs");
  dump->add_option("FILE", dumpFile, "table stream")->required();

  std::string table, source, out;
  auto* build = app.add_subcommand("build", "write a table from JSON in the form that dump prints");
  build->add_option("--table", table, "table name (a row class, or " + std::string(kLanguageTableName) + ")")->required();
  build->add_option("SRC", source, "JSON source")->required();
  build->add_option("OUT", out, "table stream to write")->required();

  int repeat = 1;
  std::vector<std::string> timeFiles;
  auto* time = app.add_subcommand("time", "print each file's median read time (microseconds) and their sum as JSON");
  time->add_option("--repeat", repeat, "reads per file, 1 to " + std::to_string(kMaxRepeat))
      ->check(toolinput::WholeNumber(1, kMaxRepeat));
  time->add_option("FILE", timeFiles, "table streams")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::RequiredError& e) {
    if (app.get_subcommands().empty()) {
      const std::vector<std::string> rest = app.remaining();
      if (!rest.empty()) return Fail("unknown subcommand " + rest.front() + " (expected dump, build or time)");
      return Fail("a subcommand is needed: dump, build or time (see --help)");
    }
    return Fail(toolinput::ParseErrorLine(e));
  } catch (const CLI::ParseError& e) {
    return Fail(toolinput::ParseErrorLine(e));
  }
  if (dump->parsed()) return Dump(dumpFile);
  if (build->parsed()) return Build(table, source, out);
  return Time(repeat, timeFiles);
}
