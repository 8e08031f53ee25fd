#pragma once
// Names and byte sizes of the value types a simulation is built from, kept in ordinal order of the
// names. The layout tests compare it with the records.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simkit {

class TypeRegistry {
 public:
  // Adds or replaces a type.
  void Add(std::string name, int32_t size) { sizes_[std::move(name)] = size; }
  // Adds the kit's own value types.
  void AddKitTypes();
  // Entries in ordinal order of the names.
  std::vector<std::pair<std::string, int32_t>> Entries() const { return {sizes_.begin(), sizes_.end()}; }
  // Size of a type, or -1.
  int32_t SizeOf(const std::string& name) const {
    auto it = sizes_.find(name);
    return it == sizes_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, int32_t> sizes_;  // std::less<std::string> is ordinal byte order
};

}  // namespace simkit
