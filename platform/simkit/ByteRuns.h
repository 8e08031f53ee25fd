#pragma once
// Which bytes of a value its frame encoding covers.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace simkit {

// The byte ranges of a record that its serialization covers, in layout order, adjacent ranges
// merged. Every value is streamed as its little-endian bytes, so a record's encoding is exactly
// these ranges of its memory, nested records and arrays flattened, gaps left out.
struct ByteRun {
  uint32_t Offset;
  uint32_t Size;
};

template <class T>
concept IsRecord = requires { T::FieldTable(); };

template <class T>
void AppendRuns(std::vector<ByteRun>& runs, const T& value, const uint8_t* base) {
  if constexpr (IsRecord<T>) {
    T::VisitFields(value, [&](std::string_view, const auto& field) { AppendRuns(runs, field, base); });
  } else if constexpr (std::is_array_v<T>) {
    for (const auto& element : value) AppendRuns(runs, element, base);
  } else {
    const auto offset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&value) - base);
    if (!runs.empty() && runs.back().Offset + runs.back().Size == offset) {
      runs.back().Size += sizeof(T);
    } else {
      runs.push_back({offset, static_cast<uint32_t>(sizeof(T))});
    }
  }
}

// The same runs worked out at compile time, into a fixed list (Count past its capacity tells that
// they did not fit). A record lists its fields' runs through AppendRunsAt, nested records and
// arrays flattened, as AppendRuns does.
struct FixedRuns {
  static constexpr size_t Capacity = 64;
  ByteRun Runs[Capacity] = {};
  size_t Count = 0;

  constexpr void Add(size_t offset, size_t size) {
    if (Count > 0 && Count <= Capacity && Runs[Count - 1].Offset + Runs[Count - 1].Size == offset) {
      Runs[Count - 1].Size += static_cast<uint32_t>(size);
    } else {
      if (Count < Capacity) Runs[Count] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
      ++Count;
    }
  }
};

template <class T>
constexpr void AppendFixedRuns(FixedRuns& runs, size_t at) {
  if constexpr (IsRecord<T>) {
    T::AppendRunsAt(runs, at);
  } else if constexpr (std::is_array_v<T>) {
    using E = std::remove_extent_t<T>;
    for (size_t i = 0; i < std::extent_v<T>; ++i) AppendFixedRuns<E>(runs, at + i * sizeof(E));
  } else {
    runs.Add(at, sizeof(T));
  }
}

template <class R>
const std::vector<ByteRun>& SerializedRuns() {
  static const std::vector<ByteRun> runs = [] {
    std::vector<ByteRun> r;
    const R sample{};
    AppendRuns(r, sample, reinterpret_cast<const uint8_t*>(&sample));
    return r;
  }();
  return runs;
}

}  // namespace simkit
