#include "Resources.h"

#include <fmt/core.h>
#include <fmt/std.h>

#include <fstream>
#include <iterator>

#include "Log.h"
#include "TextAsset.h"

namespace engine {

std::string Resources::key(std::string_view path) {
  std::string k(path);
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

void Resources::name(Resource& resource, const std::string& path) {
  if (!resource.path_.empty()) return;
  resource.path_ = path;
  const size_t slash = path.rfind('/');
  resource.name_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

void Resources::Add(std::string_view path, std::shared_ptr<Resource> resource) {
  Entry e{std::string(path), std::move(resource), nullptr};
  if (e.Loaded) name(*e.Loaded, e.Path);
  entries_[key(path)] = std::move(e);
}

void Resources::AddLoader(std::string_view path, Loader loader) {
  entries_[key(path)] = Entry{std::string(path), nullptr, std::move(loader)};
}

void Resources::AddTemplate(std::string_view path, Template::Builder builder) {
  Add(path, std::make_shared<Template>(std::move(builder)));
}

void Resources::AddFile(std::string_view path, std::filesystem::path file) {
  AddLoader(path, [file = std::move(file), path = std::string(path)]() -> std::shared_ptr<Resource> {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      Log::Warning(fmt::format("Resource \"{}\": cannot read {}", path, file));
      return nullptr;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::make_shared<TextAsset>(std::move(bytes));
  });
}

bool Resources::Contains(std::string_view path) const { return entries_.contains(key(path)); }

std::shared_ptr<Resource> Resources::LoadResource(std::string_view path) {
  auto it = entries_.find(key(path));
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  if (!e.Loaded && e.Make) {
    // The loader may register resources itself; keep what it needs before the map can change.
    Loader make = e.Make;
    const std::string registered = e.Path;
    std::shared_ptr<Resource> made = make();
    if (!made) return nullptr;
    name(*made, registered);
    auto again = entries_.find(key(path));
    if (again != entries_.end() && again->second.Path == registered && !again->second.Loaded) {
      again->second.Loaded = made;
    }
    return made;
  }
  return e.Loaded;
}

}  // namespace engine
