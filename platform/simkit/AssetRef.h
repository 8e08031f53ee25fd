#pragma once
// Typed references to assets of the kit's own kinds (maps, simulation configurations): a 64-bit
// asset id (see AssetId.h), 0 meaning none. The game declares its own reference types the same way.
#include <cstdint>

namespace simkit {

struct AssetRefMap {
  uint64_t Id = 0;
  constexpr bool IsValid() const { return Id != 0; }
  constexpr bool operator==(const AssetRefMap&) const = default;
};

struct AssetRefSimulationConfig {
  uint64_t Id = 0;
  constexpr bool IsValid() const { return Id != 0; }
  constexpr bool operator==(const AssetRefSimulationConfig&) const = default;
};

}  // namespace simkit
