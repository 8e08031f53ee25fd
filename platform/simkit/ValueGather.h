#pragma once
// Copies the encoded bytes of values laid out one after another (each value's byte runs, gaps
// left out; see ByteRuns.h) into one contiguous stretch, as fixed-size moves. The moves of a type
// are worked out once from its runs; a copy routine specialised for their number does each value
// as a fixed sequence of 16-byte loads and stores with no per-run size test. A record gets a
// routine of its own, its moves' offsets worked out at compile time and compiled in: each move is
// then one load and one store, with no offsets to fetch. Each move writes a whole MoveBytes and
// the next one overwrites what lies past its own run, so the output needs MoveBytes of room past
// the encoded bytes, and the values MoveBytes of readable memory past the last value's end.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ByteRuns.h"

namespace simkit {

class ValueGather {
 public:
  static constexpr size_t MoveBytes = 16;
  static constexpr size_t MaxMoves = 32;

  ValueGather() = default;
  ValueGather(const std::vector<ByteRun>& runs, size_t valueSize) : stride_(valueSize) {
    size_t moves = 0;
    bool fits = valueSize <= UINT16_MAX;
    for (const ByteRun& run : runs) {
      fits = fits && run.Offset + run.Size <= valueSize;
      for (uint32_t done = 0; fits && done < run.Size; done += MoveBytes) {
        if (moves == MaxMoves) {
          fits = false;
          break;
        }
        src_[moves] = static_cast<uint16_t>(run.Offset + done);
        dst_[moves] = static_cast<uint16_t>(encoded_ + done);
        ++moves;
      }
      encoded_ += run.Size;
    }
    if (fits && moves > 0) copy_ = Routines()[moves - 1];
  }

  // The gather of T's serialized runs, with T's own routine where its compile-time runs are the
  // ones its serialization streams.
  template <class T>
  static ValueGather For() {
    ValueGather gather(SerializedRuns<T>(), sizeof(T));
    if constexpr (IsRecord<T>) {
      using Moves = FieldMoves<T>;
      if constexpr (Moves::Fits) {
        const std::vector<ByteRun>& runs = SerializedRuns<T>();
        const bool same = gather.Usable() && runs.size() == Moves::RunCount &&
                          std::equal(runs.begin(), runs.end(), Moves::Runs.begin(), [](const ByteRun& a, const ByteRun& b) {
                            return a.Offset == b.Offset && a.Size == b.Size;
                          });
        if (same) {
          gather.copy_ = &CopyFixed<T>;
          gather.compiled_ = true;
        }
      }
    }
    return gather;
  }

  // Whether the moves cover the runs (a type with none, or with too many moves, has no routine).
  bool Usable() const { return copy_ != nullptr; }
  // Whether the copy is the type's own routine with its offsets compiled in (see For).
  bool Compiled() const { return compiled_; }
  // The bytes of one value's runs, whether or not the gather is usable.
  size_t EncodedBytes() const { return encoded_; }

  // `count` values starting at `values`, to `out`.
  void Copy(const uint8_t* values, size_t count, uint8_t* out) const { copy_(*this, values, count, out); }

 private:
  using Routine = void (*)(const ValueGather&, const uint8_t*, size_t, uint8_t*);

  template <size_t N>
  static void CopyN(const ValueGather& g, const uint8_t* value, size_t count, uint8_t* out) {
    uint32_t src[N];
    uint32_t dst[N];
    for (size_t k = 0; k < N; ++k) {
      src[k] = g.src_[k];
      dst[k] = g.dst_[k];
    }
    const size_t stride = g.stride_;
    const size_t encoded = g.encoded_;
    for (size_t i = 0; i < count; ++i, value += stride, out += encoded) {
      [&]<size_t... K>(std::index_sequence<K...>) {
        (std::memcpy(out + dst[K], value + src[K], MoveBytes), ...);
      }(std::make_index_sequence<N>{});
    }
  }

  // The runs and moves of record T, worked out at compile time.
  template <class T>
  struct FieldMoves {
    struct Move {
      uint16_t Src;
      uint16_t Dst;
    };
    static constexpr FixedRuns Found = [] {
      FixedRuns runs;
      AppendFixedRuns<T>(runs, 0);
      return runs;
    }();
    static constexpr size_t RunCount = Found.Count <= FixedRuns::Capacity ? Found.Count : 0;
    static constexpr std::array<ByteRun, RunCount> Runs = [] {
      std::array<ByteRun, RunCount> runs{};
      for (size_t i = 0; i < RunCount; ++i) runs[i] = Found.Runs[i];
      return runs;
    }();
    static constexpr size_t MoveCount = [] {
      size_t moves = 0;
      for (const ByteRun& run : Runs) moves += (run.Size + MoveBytes - 1) / MoveBytes;
      return moves;
    }();
    static constexpr bool Fits = sizeof(T) <= UINT16_MAX && MoveCount > 0 && MoveCount <= MaxMoves;
    static constexpr size_t Encoded = [] {
      size_t encoded = 0;
      for (const ByteRun& run : Runs) encoded += run.Size;
      return encoded;
    }();
    static constexpr std::array<Move, MoveCount> Moves = [] {
      std::array<Move, MoveCount> moves{};
      size_t n = 0;
      size_t encoded = 0;
      for (const ByteRun& run : Runs) {
        for (uint32_t done = 0; done < run.Size; done += MoveBytes)
          moves[n++] = {static_cast<uint16_t>(run.Offset + done), static_cast<uint16_t>(encoded + done)};
        encoded += run.Size;
      }
      return moves;
    }();
  };

  template <class T>
  static void CopyFixed(const ValueGather&, const uint8_t* value, size_t count, uint8_t* out) {
    using M = FieldMoves<T>;
    for (size_t i = 0; i < count; ++i, value += sizeof(T), out += M::Encoded) {
      [&]<size_t... K>(std::index_sequence<K...>) {
        (std::memcpy(out + M::Moves[K].Dst, value + M::Moves[K].Src, MoveBytes), ...);
      }(std::make_index_sequence<M::MoveCount>{});
    }
  }

  static const std::array<Routine, MaxMoves>& Routines() {
    static constexpr std::array<Routine, MaxMoves> routines = []<size_t... N>(std::index_sequence<N...>) {
      return std::array<Routine, MaxMoves>{&CopyN<N + 1>...};
    }(std::make_index_sequence<MaxMoves>{});
    return routines;
  }

  uint16_t src_[MaxMoves] = {};
  uint16_t dst_[MaxMoves] = {};
  size_t stride_ = 0;
  size_t encoded_ = 0;
  Routine copy_ = nullptr;
  bool compiled_ = false;
};

}  // namespace simkit
