#pragma once
// The named fields of a value as its frame encoding streams them: for each leaf value (a plain
// value inside a record, nested records and fixed arrays flattened), its dotted name, where its
// bytes start in the value's serialized form, their count, and whether it is a heap pointer. Desync
// reports use it to name the field a differing byte belongs to.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ByteRuns.h"
#include "HeapList.h"
#include "ValueTypes.h"

namespace simkit {

struct NamedField {
  std::string Name;       // "BotData.Input.Fire", "input[3].MovementVector", "Entities[2]"
  uint32_t StreamOffset;  // bytes into the value's serialized form
  uint32_t Size;
  bool IsHeapPointer;  // a Ptr or list pointer: names a heap block by its offset
};

namespace detail {

template <class T>
struct IsListPtr : std::false_type {};
template <class T>
struct IsListPtr<ListPtr<T>> : std::true_type {};

template <class T>
void AppendNamedFields(std::vector<NamedField>& out, const T& value, const std::string& name, uint32_t& position) {
  if constexpr (IsRecord<T>) {
    T::VisitFields(value, [&](std::string_view field, const auto& member) {
      AppendNamedFields(out, member, name.empty() ? std::string(field) : name + "." + std::string(field), position);
    });
  } else if constexpr (std::is_array_v<T>) {
    for (size_t i = 0; i < std::extent_v<T>; ++i)
      AppendNamedFields(out, value[i], name + "[" + std::to_string(i) + "]", position);
  } else {
    const bool pointer = std::is_same_v<T, Ptr> || IsListPtr<T>::value;
    out.push_back({name, position, static_cast<uint32_t>(sizeof(T)), pointer});
    position += static_cast<uint32_t>(sizeof(T));
  }
}

}  // namespace detail

template <class R>
std::vector<NamedField> NamedFieldsOf() {
  std::vector<NamedField> fields;
  const R sample{};
  uint32_t position = 0;
  if constexpr (IsRecord<R>) {
    detail::AppendNamedFields(fields, sample, std::string(), position);
  } else {
    fields.push_back({"value", 0, static_cast<uint32_t>(sizeof(R)), false});
  }
  return fields;
}

// The field holding byte `offset` of a value's serialized form, or null.
inline const NamedField* FieldAtStreamOffset(const std::vector<NamedField>& fields, size_t offset) {
  for (const NamedField& f : fields)
    if (offset >= f.StreamOffset && offset < f.StreamOffset + f.Size) return &f;
  return nullptr;
}

}  // namespace simkit
