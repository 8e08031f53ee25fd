#pragma once
// Typed references to the game's spec assets: the 64-bit asset id, 0 meaning none. The hash is the
// type's seed * 31 plus the kit's hash of the id (wrapping 32-bit arithmetic). Each names the spec
// type it refers to (AssetType), so simkit::FindAsset(frame, ref) returns that type.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FrameSerializer.h"
#include "platform/simkit/Hash.h"

namespace Sim {

class BushGroupSpec;
class NPCSpec;
class PilotSpec;
class ProjectileSpec;
class RailwayPositionSpec;
class RobotSpec;
class SkillEventSpec;
class SkillSpec;
class SpawnPositionSpec;

#define SIM_ASSET_REF_MEMBERS(RefName, Spec, Seed)                                                  \
  uint64_t Id = 0;                                                                                  \
  using AssetType = Spec;                                                                           \
  static constexpr std::string_view AssetTypeName = #Spec;                                          \
  static constexpr int32_t SIZE = 8;                                                                \
  static constexpr int32_t HashSeed = Seed;                                                         \
  constexpr bool IsValid() const { return Id != 0; }                                                \
  constexpr bool operator==(const RefName&) const = default;                                        \
  /* Same type and same id; a reference of any other type is never equal. */                        \
  constexpr bool Equals(const RefName& other) const { return Id == other.Id; }                      \
  template <class Other>                                                                            \
  constexpr bool Equals(const Other&) const {                                                       \
    return false;                                                                                   \
  }                                                                                                 \
  int32_t GetHashCode() const {                                                                     \
    return static_cast<int32_t>(static_cast<uint32_t>(Seed) * 31u + ::simkit::Fold64(Id));        \
  }                                                                                                 \
  std::string ToString() const { return ::simkit::AssetRefText(Id); }

#define SIM_ASSET_REF(RefName, Spec, Seed) \
  struct RefName {                         \
    SIM_ASSET_REF_MEMBERS(RefName, Spec, Seed) \
  };                                       \
  static_assert(sizeof(RefName) == 8)

// The references stored in components also stream themselves (the id, 8 bytes).
#define SIM_STORED_ASSET_REF(RefName, Spec, Seed, ...)                                          \
  struct RefName {                                                                              \
    SIM_ASSET_REF_MEMBERS(RefName, Spec, Seed)                                                  \
    static void Serialize(RefName& ref, ::simkit::FrameSerializer& s) { s.Stream(ref.Id); }     \
    __VA_ARGS__                                                                                 \
  };                                                                                            \
  static_assert(sizeof(RefName) == 8)

SIM_ASSET_REF(AssetRefBushGroupSpec, BushGroupSpec, 61);
SIM_ASSET_REF(AssetRefNPCSpec, NPCSpec, 67);
SIM_ASSET_REF(AssetRefPilotSpec, PilotSpec, 71);
SIM_STORED_ASSET_REF(AssetRefProjectileSpec, ProjectileSpec, 73,
                     /* The spec's id; none for no spec. */
                     static AssetRefProjectileSpec FromSpec(const ProjectileSpec* spec););
SIM_ASSET_REF(AssetRefRailwayPositionSpec, RailwayPositionSpec, 79);
SIM_STORED_ASSET_REF(AssetRefRobotSpec, RobotSpec, 83);
SIM_STORED_ASSET_REF(AssetRefSkillEventSpec, SkillEventSpec, 89);
SIM_STORED_ASSET_REF(AssetRefSkillSpec, SkillSpec, 97);
SIM_ASSET_REF(AssetRefSpawnPositionSpec, SpawnPositionSpec, 101);

}  // namespace Sim

#undef SIM_STORED_ASSET_REF
#undef SIM_ASSET_REF
#undef SIM_ASSET_REF_MEMBERS
