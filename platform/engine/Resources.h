#pragma once
// Resources of an App by path: a registry of typed objects, made on first load and kept.
//
// Paths are compared ordinally ignoring ASCII case: "Prefabs/UI/Popup/CommonPopup" and
// "prefabs/ui/popup/commonpopup" are one resource. A path without a resource, or with a resource
// of another type than asked, loads as none; the caller decides what to log.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Resource.h"
#include "Template.h"

namespace engine {

class Resources {
 public:
  using Loader = std::function<std::shared_ptr<Resource>()>;

  // Registers a ready resource. A later registration of the same path replaces the earlier one.
  void Add(std::string_view path, std::shared_ptr<Resource> resource);
  // Registers a resource made by `loader` on its first load and kept from then on. A loader that
  // returns none is asked again on the next load.
  void AddLoader(std::string_view path, Loader loader);
  void AddTemplate(std::string_view path, Template::Builder builder);
  // A TextAsset holding the bytes of `file`, read on first load. An unreadable file loads as none,
  // with a warning naming the file.
  void AddFile(std::string_view path, std::filesystem::path file);

  bool Contains(std::string_view path) const;
  std::shared_ptr<Resource> LoadResource(std::string_view path);
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(LoadResource(path));
  }

 private:
  struct Entry {
    std::string Path;
    std::shared_ptr<Resource> Loaded;
    Loader Make;
  };
  static std::string key(std::string_view path);
  void name(Resource& resource, const std::string& path);

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
