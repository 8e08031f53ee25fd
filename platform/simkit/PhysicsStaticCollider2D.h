#pragma once
// A static collider of a map: placed once by the map's author, never moved, found by queries as a
// static (query option 1) and named in hits by its index in Map::StaticColliders.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "FP.h"
#include "FPVector2.h"
#include "Shape2D.h"

namespace simkit {

struct StaticCollider2D {
  FPVector2 Position;
  FP Rotation;  // radians
  Shape2D Shape;
  int32_t Layer = 0;
  // A trigger is found by queries only with query option 8 and never blocks movement.
  bool IsTrigger = false;
  // Free text of the author (bush and building numbers).
  std::string Tag;

  // The tag read as a 16-bit integer: an optional '-' and decimal digits, nothing else, within
  // [-32768, 32767]; none otherwise.
  std::optional<int16_t> TagAsInt16() const {
    int16_t value = 0;
    const char* end = Tag.data() + Tag.size();
    auto [ptr, ec] = std::from_chars(Tag.data(), end, value);
    if (Tag.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
  }
};

}  // namespace simkit
