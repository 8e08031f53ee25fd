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
