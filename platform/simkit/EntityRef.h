#pragma once
// Handles into a frame. Both are plain values: compare them, copy them, store them in components.
#include <cstdint>

namespace simkit {

// An entity of a frame: its slot index and the version the slot had when the entity was created.
// Live versions start at 1 and go up each time the slot's entity is destroyed, so a reference to a
// destroyed entity no longer resolves. Version 0 never resolves; the all-zero reference is none.
// Aligned to 8 although made of two int32s, because records store it at 8-byte offsets.
struct alignas(8) EntityRef {
  int32_t Index = 0;
  int32_t Version = 0;

  static constexpr EntityRef None() { return {}; }
  constexpr bool IsNone() const { return Version == 0; }
  constexpr bool operator==(const EntityRef&) const = default;
};

// A player slot of the match. The raw value is slot + 1, so the default (raw 0) is none; slot n of
// the input table belongs to the player whose reference has raw value n + 1.
struct PlayerRef {
  int32_t Raw = 0;

  static constexpr PlayerRef FromSlot(int32_t slot) { return PlayerRef{slot + 1}; }
  static constexpr PlayerRef None() { return {}; }
  constexpr bool IsValid() const { return Raw > 0; }
  // Slot index; -1 for none.
  constexpr int32_t Slot() const { return Raw - 1; }
  constexpr bool operator==(const PlayerRef&) const = default;
};

}  // namespace simkit
