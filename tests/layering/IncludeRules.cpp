#include "IncludeRules.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace layering {

namespace {

// The repository's top-level folders that are not code: code may not include from them.
constexpr std::string_view kOtherFolders[] = {"tests", "bench", "fuzz", "content", "scripts", "build"};

std::string FirstComponent(std::string_view path) { return std::string(path.substr(0, path.find('/'))); }

bool IsIn(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

template <class List>
bool Contains(const List& list, std::string_view item) {
  return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

class Table {
 public:
  explicit Table(std::span<const Layer> layers) {
    for (const Layer& layer : layers) {
      std::set<std::string>& direct = direct_[std::string(layer.Folder)];
      for (std::string_view below : layer.SitsOn) {
        if (!below.empty()) direct.insert(std::string(below));
      }
    }
  }

  // The table's folder that holds `path`, or none.
  std::optional<std::string> LayerOf(std::string_view path) const {
    std::optional<std::string> best;
    for (const auto& [folder, below] : direct_) {
      if (IsIn(path, folder) && (!best || folder.size() > best->size())) best = folder;
    }
    return best;
  }

  // Every folder below `folder`, directly or through others.
  std::set<std::string> Below(const std::string& folder) const {
    std::set<std::string> seen;
    std::vector<std::string> todo{folder};
    while (!todo.empty()) {
      const std::string next = todo.back();
      todo.pop_back();
      auto it = direct_.find(next);
      if (it == direct_.end()) continue;
      for (const std::string& below : it->second) {
        if (seen.insert(below).second) todo.push_back(below);
      }
    }
    return seen;
  }

  // "sits on a, b (and what they sit on)" or "stands alone".
  std::string Rule(const std::string& folder) const {
    auto it = direct_.find(folder);
    if (it == direct_.end() || it->second.empty()) return folder + " stands alone";
    std::string list;
    for (const std::string& below : it->second) list += (list.empty() ? "" : ", ") + below;
    return folder + " sits on " + list + " (and what they sit on)";
  }

  const std::map<std::string, std::set<std::string>>& Direct() const { return direct_; }

 private:
  std::map<std::string, std::set<std::string>> direct_;
};

// The folder a new code folder would have in the table: client/x and platform/x, or the top folder.
std::string FolderForTable(std::string_view path) {
  const std::string top = FirstComponent(path);
  if (top != "client" && top != "platform") return top;
  const size_t second = path.find('/', top.size() + 1);
  return second == std::string_view::npos ? top : std::string(path.substr(0, second));
}

std::string UnknownFolder(std::string_view path) {
  return "the folder " + FolderForTable(path) +
         " is not in the layer table (tests/layering/LayerTable.h): add it with the folders it sits on";
}

}  // namespace

std::vector<std::string> CheckIncludes(std::span<const Layer> layers, const std::vector<SourceFile>& files,
                                       const FileExists& exists) {
  const Table table(layers);
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> faults;
  for (const SourceFile& file : files) {
    const std::optional<std::string> from = table.LayerOf(file.Path);
    if (!from) {
      faults.push_back(file.Path + ": " + UnknownFolder(file.Path));
      continue;
    }
    const std::string dir = file.Path.substr(0, file.Path.rfind('/') + 1);
    std::istringstream lines(file.Text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string named = m[2];
      const std::string where = file.Path + ":" + std::to_string(number) + ": #include " + m[1].str() + named +
                                (m[1] == "<" ? ">" : "\"");
      std::string target;
      if (m[1] == "\"" && exists(Normal(dir + named))) {
        target = Normal(dir + named);
      } else {
        const std::string top = FirstComponent(Normal(named));
        if (!Contains(kCodeFolders, top) && !Contains(kOtherFolders, top) && top != "..") continue;  // a library's
        target = Normal(named);
      }
      const std::string top = FirstComponent(target);
      if (top == "..") {
        faults.push_back(where + ": reaches out of the source root");
      } else if (!Contains(kCodeFolders, top)) {
        faults.push_back(where + ": code includes nothing from " + top + "/, only from the code folders");
      } else if (const std::optional<std::string> to = table.LayerOf(target); !to) {
        faults.push_back(where + ": " + UnknownFolder(target));
      } else if (*to != *from && !table.Below(*from).contains(*to)) {
        faults.push_back(where + ": " + *from + " may not include " + *to + ": " + table.Rule(*from));
      }
    }
  }
  return faults;
}

std::vector<std::string> CheckTable(std::span<const Layer> layers) {
  std::vector<std::string> faults;
  std::set<std::string_view> folders;
  for (const Layer& layer : layers) {
    if (!folders.insert(layer.Folder).second) faults.push_back(std::string(layer.Folder) + " has two rows");
  }
  const Table table(layers);
  for (const auto& [folder, below] : table.Direct()) {
    for (const std::string& b : below) {
      if (!table.Direct().contains(b)) faults.push_back(folder + " sits on " + b + ", which has no row");
    }
    if (table.Below(folder).contains(folder)) faults.push_back(folder + " sits on itself through the folders below it");
  }
  return faults;
}

}  // namespace layering
