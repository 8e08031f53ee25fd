#pragma once
// Typed references to the game's spec assets: the 64-bit asset id, 0 meaning none. The hash is the
// type's seed * 31 plus the kit's hash of the id.
#include <cstdint>

#include "platform/simkit/Hash.h"

#define SIM_ASSET_REF(RefName, Seed)                                                                \
  struct RefName {                                                                                  \
    uint64_t Id = 0;                                                                                \
    static constexpr int32_t SIZE = 8;                                                              \
    static constexpr int32_t HashSeed = Seed;                                                       \
    constexpr bool IsValid() const { return Id != 0; }                                              \
    constexpr bool operator==(const RefName&) const = default;                                      \
    int32_t GetHashCode() const {                                                                   \
      return static_cast<int32_t>(static_cast<uint32_t>(Seed) * 31u + ::simkit::Fold64(Id));        \
    }                                                                                               \
  };                                                                                                \
  static_assert(sizeof(RefName) == 8)

namespace Sim {

SIM_ASSET_REF(AssetRefBushGroupSpec, 61);
SIM_ASSET_REF(AssetRefNPCSpec, 67);
SIM_ASSET_REF(AssetRefPilotSpec, 71);
SIM_ASSET_REF(AssetRefProjectileSpec, 73);
SIM_ASSET_REF(AssetRefRailwayPositionSpec, 79);
SIM_ASSET_REF(AssetRefRobotSpec, 83);
SIM_ASSET_REF(AssetRefSkillEventSpec, 89);
SIM_ASSET_REF(AssetRefSkillSpec, 97);
SIM_ASSET_REF(AssetRefSpawnPositionSpec, 101);

}  // namespace Sim

#undef SIM_ASSET_REF
