#pragma once
// Fixed-layout records generated from one field list.
//
// A record's field list is a macro taking three macro names, invoked once per entry in layout
// order:
//   FIELD(offset, Type, Name)          a field
//   ARRAY(offset, Type, Name, Count)   a fixed array, stored as _Name_ and reached through Name()
//   GAP(offset, bytes)                 bytes that carry nothing: zeroed, never serialized or hashed
// SIMKIT_RECORD(Type, LIST, size, seed) expands that one list into the members, the array
// accessors, the field table (which the layout check compares with the written offsets), the
// field visitor that serialization uses, the byte runs worked out at compile time that the frame
// writer's gathers use (AppendRunsAt), and GetHashCode. So a record's layout, encoding, hash and
// registry entry cannot drift apart.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ByteRuns.h"
#include "FrameSerializer.h"
#include "Hash.h"

namespace simkit {

// A view of a fixed array inside a record: elements are read and written in place.
template <class T>
struct FixedArray {
  T* Data;
  int32_t Length;

  static constexpr int32_t ElementSize = sizeof(T);
  T& operator[](int32_t i) const {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Length)) throw std::out_of_range("index");
    return Data[i];
  }
  T* begin() const { return Data; }
  T* end() const { return Data + Length; }
};

struct FieldInfo {
  std::string_view Name;  // empty for a gap
  size_t Offset;          // where the compiler put it
  size_t ExpectedOffset;  // where the field list says it lies
  size_t Size;
};

// True when every field lies at its written offset and the fields and gaps cover the record
// without implicit padding.
template <class R>
constexpr bool LayoutMatches() {
  for (const FieldInfo& f : R::FieldTable()) {
    if (f.Offset != f.ExpectedOffset) return false;
  }
  return sizeof(R) == static_cast<size_t>(R::SIZE) && std::has_unique_object_representations_v<R>;
}

// Visit order (layout order, gaps left out) sorted by field name: the order the hash takes fields in.
template <class R>
constexpr auto HashOrder() {
  constexpr auto table = R::FieldTable();
  constexpr size_t count = std::count_if(table.begin(), table.end(), [](const FieldInfo& f) { return !f.Name.empty(); });
  std::array<std::string_view, count> names{};
  std::array<size_t, count> order{};
  size_t n = 0;
  for (const FieldInfo& f : table) {
    if (!f.Name.empty()) names[n++] = f.Name;
  }
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  return order;
}

template <class R>
uint32_t HashRecord(const R& record) {
  static constexpr auto order = HashOrder<R>();
  uint32_t fieldHashes[order.size()];
  size_t i = 0;
  R::VisitFields(record, [&](std::string_view, const auto& field) { fieldHashes[i++] = HashOf(field); });
  uint32_t h = static_cast<uint32_t>(R::HashSeed);
  for (size_t index : order) h = HashCombine(h, fieldHashes[index]);
  return h;
}

template <class R>
void SerializeRecord(R& record, FrameSerializer& s) {
  uint8_t* base = reinterpret_cast<uint8_t*>(&record);
  for (const ByteRun& run : SerializedRuns<R>()) s.Bytes(base + run.Offset, run.Size);
}

}  // namespace simkit

#define SIMKIT_NOTHING(...)
#define SIMKIT_DECLARE_FIELD(offset, Type, Name) Type Name{};
#define SIMKIT_DECLARE_ARRAY(offset, Type, Name, Count) Type _##Name##_[Count]{};
#define SIMKIT_DECLARE_GAP(offset, bytes) uint8_t _gap##offset[bytes]{};
#define SIMKIT_ARRAY_ACCESSOR(offset, Type, Name, Count)                            \
  ::simkit::FixedArray<Type> Name() { return {_##Name##_, Count}; }                 \
  ::simkit::FixedArray<const Type> Name() const { return {_##Name##_, Count}; }
#define SIMKIT_VISIT_FIELD(offset, Type, Name) visit(#Name, self.Name);
#define SIMKIT_VISIT_ARRAY(offset, Type, Name, Count) visit(#Name, self._##Name##_);
#define SIMKIT_INFO_FIELD(offset, Type, Name) ::simkit::FieldInfo{#Name, offsetof(Self, Name), offset, sizeof(Type)},
#define SIMKIT_INFO_ARRAY(offset, Type, Name, Count) \
  ::simkit::FieldInfo{#Name, offsetof(Self, _##Name##_), offset, sizeof(Type) * (Count)},
#define SIMKIT_RUNS_FIELD(offset, Type, Name) ::simkit::AppendFixedRuns<Type>(runs, base + offsetof(Self, Name));
#define SIMKIT_RUNS_ARRAY(offset, Type, Name, Count) \
  for (size_t i = 0; i < (Count); ++i) ::simkit::AppendFixedRuns<Type>(runs, base + offsetof(Self, _##Name##_) + i * sizeof(Type));
#define SIMKIT_INFO_GAP(offset, bytes) ::simkit::FieldInfo{"", offsetof(Self, _gap##offset), offset, bytes},

#define SIMKIT_RECORD(RecordType, LIST, Size, Seed)                                        \
  LIST(SIMKIT_DECLARE_FIELD, SIMKIT_DECLARE_ARRAY, SIMKIT_DECLARE_GAP)                     \
  LIST(SIMKIT_NOTHING, SIMKIT_ARRAY_ACCESSOR, SIMKIT_NOTHING)                              \
  static constexpr int32_t SIZE = Size;                                                    \
  static constexpr int32_t HashSeed = Seed;                                                \
  static constexpr std::string_view TypeName = #RecordType;                                \
  template <class S, class V>                                                              \
  static void VisitFields(S& self, V&& visit) {                                            \
    LIST(SIMKIT_VISIT_FIELD, SIMKIT_VISIT_ARRAY, SIMKIT_NOTHING)                           \
  }                                                                                        \
  static constexpr auto FieldTable() {                                                     \
    using Self = RecordType;                                                               \
    return std::array{LIST(SIMKIT_INFO_FIELD, SIMKIT_INFO_ARRAY, SIMKIT_INFO_GAP)};        \
  }                                                                                        \
  template <class Runs>                                                                    \
  static constexpr void AppendRunsAt(Runs& runs, size_t base) {                            \
    using Self = RecordType;                                                               \
    LIST(SIMKIT_RUNS_FIELD, SIMKIT_RUNS_ARRAY, SIMKIT_NOTHING)                             \
  }                                                                                        \
  static void Serialize(RecordType& record, ::simkit::FrameSerializer& s) { ::simkit::SerializeRecord(record, s); } \
  int32_t GetHashCode() const { return static_cast<int32_t>(::simkit::HashRecord(*this)); }

// Placed after the record: fails the build when the layout differs from the field list.
#define SIMKIT_CHECK_LAYOUT(RecordType) \
  static_assert(::simkit::LayoutMatches<RecordType>(), #RecordType " does not have the layout its field list gives")
