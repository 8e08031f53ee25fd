#pragma once
// The kit's small value types stored inside records and frames. Each has a fixed size and no
// implicit padding, so copying a record copies exactly its bytes.
#include <cstdint>

#include "FP.h"

namespace simkit {

// A 32-bit boolean: 0 false, 1 true.
struct QBoolean {
  int32_t Value = 0;

  constexpr QBoolean() = default;
  constexpr QBoolean(bool b) : Value(b ? 1 : 0) {}
  constexpr operator bool() const { return Value != 0; }
  constexpr bool operator==(const QBoolean&) const = default;
};

// Offset of a block on the frame's heap; 0 is null.
struct Ptr {
  int32_t Offset = 0;

  constexpr bool IsNull() const { return Offset == 0; }
  constexpr bool operator==(const Ptr&) const = default;
};

// An FP that may be absent. HasValue is 0 or 1.
struct NullableFP {
  int64_t HasValue = 0;
  FP Value;

  static constexpr NullableFP Of(FP v) { return NullableFP{1, v}; }
  static constexpr NullableFP Empty() { return {}; }
  constexpr bool HasValueSet() const { return HasValue != 0; }
  constexpr bool operator==(const NullableFP&) const = default;
};

// A button as three frame numbers: the frame of its last release, of its last press and of its
// last update. It is down while the press is later than the release; it was pressed this frame when
// the press frame equals the update frame and is above 0.
struct Button {
  int32_t Released = 0;
  int32_t Pressed = 0;
  int32_t Updated = 0;

  constexpr bool IsDown() const { return Pressed > Released; }
  constexpr bool WasPressed() const { return Pressed == Updated && Pressed > 0; }
  constexpr bool WasReleased() const { return Released == Updated && Released > 0; }
  // Records this frame's state: a press counts only when the button was up before.
  constexpr void Update(int32_t frame, bool down) {
    Updated = frame;
    if (down && !IsDown()) Pressed = frame;
    if (!down && IsDown()) Released = frame;
  }
  constexpr bool operator==(const Button&) const = default;
};

// A fixed set of 256 bits, stored as four 64-bit words (bit i is bit i % 64 of word i / 64).
struct BitSet256 {
  uint64_t Bits[4] = {};

  constexpr bool IsSet(int32_t i) const { return (Bits[i >> 6] >> (i & 63)) & 1; }
  constexpr void Set(int32_t i) { Bits[i >> 6] |= uint64_t{1} << (i & 63); }
  constexpr void Clear(int32_t i) { Bits[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  constexpr bool operator==(const BitSet256&) const = default;
};

// Active navigation-mesh regions, one bit per region.
struct NavMeshRegionMask {
  uint64_t Bits = 0;
  constexpr bool operator==(const NavMeshRegionMask&) const = default;
};

// Bookkeeping of the entity table kept in the globals (so it is copied and checksummed with them).
struct FrameMetaData {
  int32_t LiveEntities = 0;       // entities alive now
  int32_t PendingFree = 0;        // slots of entities destroyed this tick, freed at its end
  int32_t UsedSlots = 0;          // one past the highest slot ever used
  int32_t FirstFreeSlot = 0;      // no free slot lies below this index
  int32_t DestroyedTotal = 0;     // entities destroyed since the match began
  int32_t CreatedTotal = 0;       // entities created since the match began
  constexpr bool operator==(const FrameMetaData&) const = default;
};

// Settings of the physics scene; its contents belong to the physics layer, which reads and writes
// them by word.
struct PhysicsSceneSettings {
  int64_t Words[29] = {};
  constexpr bool operator==(const PhysicsSceneSettings&) const = default;
};

static_assert(sizeof(QBoolean) == 4 && sizeof(Ptr) == 4 && sizeof(NullableFP) == 16);
static_assert(sizeof(Button) == 12 && sizeof(BitSet256) == 32 && sizeof(NavMeshRegionMask) == 8);
static_assert(sizeof(FrameMetaData) == 24 && sizeof(PhysicsSceneSettings) == 232);

}  // namespace simkit
