#pragma once
// One skill ("Resources/DB/Tables/Skill" + id).
#include <cstdint>
#include <vector>

#include "platform/simkit/Asset.h"
#include "platform/simkit/FP.h"
#include "simulation/model/Enums.h"

namespace Sim {

class SkillSpec final : public simkit::Asset {
 public:
  int32_t ActType = 0;
  bool Targeting = false;
  bool UnderwaterAct = false;  // castable while standing in water
  simkit::FP Cooldown;         // seconds; 0 or less means none
  AimingGuideType MarkerType = AimingGuideType::Line;
  simkit::FP MarkerSize;
  // Cast distance = Lerp(DistanceMin, DistanceMax, Input.FireMagnitude) x Consts::MeterBase.
  simkit::FP DistanceMin;
  simkit::FP DistanceMax;
  int32_t Projectile = 0;      // projectile id ("Resources/DB/Tables/Projectile" + id); 0 or less fires nothing
  std::vector<int32_t> Event;  // skill-event ids; 0 or less is an empty slot
};

}  // namespace Sim
