/*
 * Registers one file for each table row type, plus the language table, under the "Tables/" names
 * that TableContainer loads.
 */
#include "client/server/TableResources.h"

#include <string>

#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/TableBinding.h"

namespace Krothals {

std::filesystem::path BuiltTablesFolder() { return KROTHALS_TABLES_DIR; }

void AddTableResources(engine::Resources& resources, const std::filesystem::path& folder) {
  auto add = [&](std::string_view name) {
    resources.AddFile("Tables/" + std::string(name), folder / std::string(name));
  };
  // The argument only carries the row class as its nested type, so the name is read without
  // building a row.
  ForEachTableRow([&](auto row) { add(decltype(row)::type::ClassName); });
  add(kLanguageTableName);
}

}  // namespace Krothals
