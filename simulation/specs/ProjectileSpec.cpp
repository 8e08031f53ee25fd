#include "simulation/specs/ProjectileSpec.h"

#include "simulation/model/AssetRefs.h"

namespace Sim {

AssetRefProjectileSpec AssetRefProjectileSpec::FromSpec(const ProjectileSpec* spec) {
  return AssetRefProjectileSpec{spec ? spec->Id : 0};
}

}  // namespace Sim
