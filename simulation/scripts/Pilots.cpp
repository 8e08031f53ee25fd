#include "simulation/scripts/Pilots.h"

#include <utility>

#include "platform/simkit/FrameAssets.h"
#include "simulation/model/Frame.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/PilotScripts.h"
#include "simulation/scripts/ScriptActions.h"
#include "simulation/scripts/ScriptRegistry.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Pilots {

using Scripts::EventsOf;
using Scripts::FindSkill;

namespace {

// Created on first use and then shared by the whole process, not kept per frame.
Scripts::Registry<PilotType, Base>& Table() {
  static Scripts::Registry<PilotType, Base> table;
  return table;
}

}  // namespace

// Without a pilot spec the fields keep their empty defaults. Skills are resolved before their
// events, since EventsOf starts from the skill spec.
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
  auto& table = Table();
  // Clearing also drops scripts installed through Register, so a custom one has to be registered
  // after Init.
  table.Clear();
  table.Register(PilotType::Medusa, std::make_unique<Medusa>(frame));
  table.Register(PilotType::Frank, std::make_unique<Frank>(frame));
  table.Register(PilotType::Bomber, std::make_unique<Bomber>(frame));
  table.Register(PilotType::Vampire, std::make_unique<Vampire>(frame));
  table.Register(PilotType::Werewolf, std::make_unique<Werewolf>(frame));
  table.Register(PilotType::Succubus, std::make_unique<Succubus>(frame));
}

const Base* Get(PilotType type) { return Table().Get(type); }

bool HasScript(PilotType type) {
  switch (type) {
    case PilotType::Medusa:
    case PilotType::Frank:
    case PilotType::Bomber:
    case PilotType::Vampire:
    case PilotType::Werewolf:
    case PilotType::Succubus:
      return true;
    default:
      return false;
  }
}

void Register(PilotType type, std::unique_ptr<const Base> script) { Table().Register(type, std::move(script)); }

}  // namespace Sim::Pilots
