#pragma once
// One projectile ("Resources/DB/Tables/Projectile" + id).
#include <string>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"

namespace Sim {

class ProjectileSpec final : public simkit::Asset {
 public:
  std::string PrefabName;  // view template; also picks the hit effect
  ProjectileType Type = ProjectileType::Straight;
  simkit::FP LifeTime;     // life or flight time, seconds (above 0)
  simkit::FP Speed;        // spec units, x Consts::MeterBase (above 0)
  simkit::FP Size;         // collider radius of a straight shot, landing radius of a lobbed one
  ::Sim::PenetrateType PenetrateType = ::Sim::PenetrateType::None;
};

}  // namespace Sim
