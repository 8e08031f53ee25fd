#pragma once
// The built data tables and the language table as resources "Tables/<name>": TextAssets read from
// the files that the build writes (one per table, named like the table).
#include <filesystem>

#include "platform/engine/Resources.h"

namespace Krothals {

// The folder the build writes the tables to.
std::filesystem::path BuiltTablesFolder();

// Registers "Tables/<name>" for the twelve data tables and "Tables/LanguageTable", each read from
// `folder`/<name> on its first load.
void AddTableResources(engine::Resources& resources, const std::filesystem::path& folder = BuiltTablesFolder());

}  // namespace Krothals
