#pragma once
// The authoring side of the spec assets: one wrapper per spec type, holding the spec it is
// building in Settings. Content files are the authoring form; Read fills Settings from the
// "fields" object of a spec's file and checks what the rules rely on.
#include <memory>

#include "simulation/content/FieldReader.h"
#include "simulation/specs/BushGroupSpec.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/RailwayPositionSpec.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"

namespace Sim::Authoring {

template <class Spec>
class SpecAsset {
 public:
  std::shared_ptr<Spec> Settings;

  const Spec* AssetObject() const { return Settings.get(); }
  // An empty spec in Settings when there is none.
  void Reset() {
    if (!Settings) Settings = std::make_shared<Spec>();
  }
  // Resets, then reads every field of the spec from `fields` (each required, none unknown).
  void Read(Content::ObjectReader& fields);
};

using BushGroupSpecAsset = SpecAsset<BushGroupSpec>;
using NPCSpecAsset = SpecAsset<NPCSpec>;
using PilotSpecAsset = SpecAsset<PilotSpec>;
using ProjectileSpecAsset = SpecAsset<ProjectileSpec>;
using RailwayPositionSpecAsset = SpecAsset<RailwayPositionSpec>;
using RobotSpecAsset = SpecAsset<RobotSpec>;
using SkillEventSpecAsset = SpecAsset<SkillEventSpec>;
using SkillSpecAsset = SpecAsset<SkillSpec>;
using SpawnPositionSpecAsset = SpecAsset<SpawnPositionSpec>;

template <> void SpecAsset<BushGroupSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<NPCSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<PilotSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<ProjectileSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<RailwayPositionSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<RobotSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<SkillEventSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<SkillSpec>::Read(Content::ObjectReader& fields);
template <> void SpecAsset<SpawnPositionSpec>::Read(Content::ObjectReader& fields);

}  // namespace Sim::Authoring
