#pragma once
// Checks the `#include` lines of the code folders against the layer table (LayerTable.h).
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "LayerTable.h"

namespace layering {

// The code folders: every file under them belongs to a layer of the table.
inline constexpr std::string_view kCodeFolders[] = {"app", "client", "simulation", "platform"};

struct SourceFile {
  std::string Path;  // from the source root, with '/' ("client/shell/ScreenBase.cpp")
  std::string Text;
};

// Whether a path from the source root names an existing file.
using FileExists = std::function<bool(const std::string& path)>;

// One line per fault, "FILE:LINE: ..." naming the include and the rule it breaks: an include that
// points up or across the layers, into a folder outside the code folders, or out of the source
// root; a file, or an included file, in a folder that the table does not list.
// A quoted include is looked up beside the including file first, then from the source root;
// an include that is found in neither and names no folder of the source root is a library's.
std::vector<std::string> CheckIncludes(std::span<const Layer> layers, const std::vector<SourceFile>& files,
                                       const FileExists& exists);

// Faults of the table itself: a folder listed twice, a folder it sits on that has no row, a folder
// that sits (through others) on itself.
std::vector<std::string> CheckTable(std::span<const Layer> layers);

}  // namespace layering
