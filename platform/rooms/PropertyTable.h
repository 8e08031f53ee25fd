#pragma once
// Custom properties of a room or a player: string keys with values, kept in the order the keys
// were first set (a later set of the same key replaces its value in place).
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Value.h"

namespace rooms {

class PropertyTable {
 public:
  using Entry = std::pair<std::string, Value>;

  PropertyTable() = default;
  PropertyTable(std::initializer_list<Entry> entries);

  // Replaces the value of `key`, or appends the key when it is new.
  void Set(std::string key, Value value);
  // Sets every entry of `changes`, in its order.
  void Merge(const PropertyTable& changes);
  void Clear() { entries_.clear(); }

  // The value under `key`, or nullptr.
  const Value* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // The value under `key` when it is present and holds a T; otherwise false and `out` = T{}.
  template <class T>
  bool TryGet(std::string_view key, T& out) const {
    const Value* v = Find(key);
    if (v != nullptr) {
      if (const T* held = std::get_if<T>(v)) {
        out = *held;
        return true;
      }
    }
    out = T{};
    return false;
  }
  // The value under `key` when it is present and holds a T; otherwise T{} (0, 0.0, empty).
  template <class T>
  T Get(std::string_view key) const {
    T out{};
    TryGet(key, out);
    return out;
  }

  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const PropertyTable&, const PropertyTable&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace rooms
