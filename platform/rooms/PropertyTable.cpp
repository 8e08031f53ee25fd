/*
 * Keeps each key at most once by scanning linearly, since the constructor and Merge both go
 * through Set.
 */
#include "PropertyTable.h"

namespace rooms {

PropertyTable::PropertyTable(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Set(e.first, e.second);
}

void PropertyTable::Set(std::string key, Value value) {
  for (Entry& e : entries_) {
    if (e.first == key) {
      e.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

void PropertyTable::Merge(const PropertyTable& changes) {
  for (const Entry& e : changes.entries_) Set(e.first, e.second);
}

// The pointer aims into the vector, so it can dangle once Set appends a key or Clear runs.
const Value* PropertyTable::Find(std::string_view key) const {
  for (const Entry& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

}  // namespace rooms
