#include "simulation/scripts/Pilots.h"

#include <map>
#include <utility>

#include "platform/simkit/FrameAssets.h"
#include "simulation/model/Frame.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/PilotScripts.h"
#include "simulation/scripts/ScriptActions.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Pilots {

namespace {

// Ordered by type, so nothing depends on hashing.
std::map<PilotType, std::unique_ptr<const Base>>& Registry() {
  static std::map<PilotType, std::unique_ptr<const Base>> registry;
  return registry;
}

const SkillSpec* FindSkill(Frame& frame, int32_t id) { return simkit::FindAsset<SkillSpec>(frame, SpecPaths::Skill(id)); }

std::vector<const SkillEventSpec*> EventsOf(Frame& frame, const SkillSpec* skill) {
  if (!skill) return {};
  return Utilities::GetSkillEventSpecs(frame, skill->Event);
}

}  // namespace

Base::Base(Frame& frame, PilotType type) {
  Spec = simkit::FindAsset<PilotSpec>(frame, SpecPaths::Pilot(static_cast<int32_t>(type)));
  if (!Spec) return;
  PrefabName = Spec->PrefabName;
  SkillSpec = FindSkill(frame, Spec->KrothalSkill);
  Passive1Spec = FindSkill(frame, Spec->PassiveSkill1);
  Passive2Spec = FindSkill(frame, Spec->PassiveSkill2);
  SkillEventSpecs = EventsOf(frame, SkillSpec);
  Passive1EventSpecs = EventsOf(frame, Passive1Spec);
  Passive2EventSpecs = EventsOf(frame, Passive2Spec);
}

void Base::Init(Frame& frame, simkit::EntityRef entity) const {
  Scripts::ApplyToSelf(frame, entity, FireState::PilotPassive, Scripts::FirstEvent(Passive1EventSpecs));
  Scripts::ApplyToSelf(frame, entity, FireState::PilotPassive, Scripts::FirstEvent(Passive2EventSpecs));
}

void Base::Update(Frame&, simkit::EntityRef, int64_t, int64_t) const {}

void Base::OnStateEnter(Frame&, simkit::EntityRef, FireState) const {}

void Base::OnStateExit(Frame&, simkit::EntityRef, FireState) const {}

void Init(Frame& frame) {
  auto& registry = Registry();
  registry.clear();
  registry[PilotType::Medusa] = std::make_unique<Medusa>(frame);
  registry[PilotType::Frank] = std::make_unique<Frank>(frame);
  registry[PilotType::Bomber] = std::make_unique<Bomber>(frame);
  registry[PilotType::Vampire] = std::make_unique<Vampire>(frame);
  registry[PilotType::Werewolf] = std::make_unique<Werewolf>(frame);
  registry[PilotType::Succubus] = std::make_unique<Succubus>(frame);
}

const Base* Get(PilotType type) {
  auto& registry = Registry();
  auto it = registry.find(type);
  return it == registry.end() ? nullptr : it->second.get();
}

void Register(PilotType type, std::unique_ptr<const Base> script) {
  if (script) {
    Registry()[type] = std::move(script);
  } else {
    Registry().erase(type);
  }
}

}  // namespace Sim::Pilots
