#include "simulation/scripts/Robots.h"

#include <utility>

#include "platform/simkit/FrameAssets.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"
#include "simulation/scripts/ScriptRegistry.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Sim::Robots {

using Scripts::EventsOf;
using Scripts::FindSkill;

namespace {

Scripts::Registry<RobotType, Base>& Table() {
  static Scripts::Registry<RobotType, Base> table;
  return table;
}

}  // namespace

Base::Base(Frame& frame, RobotType type) {
  Spec = simkit::FindAsset<RobotSpec>(frame, SpecPaths::Robot(static_cast<int32_t>(type)));
  if (!Spec) return;
  PrefabName = Spec->PrefabName;
  MoveSpeed = MulSaturated(Spec->MoveSpeed, Consts::MeterBase);
  AttackSpec = FindSkill(frame, Spec->MainSkill);
  SkillSpec = FindSkill(frame, Spec->SubSkill);
  PassiveSpec = FindSkill(frame, Spec->PassiveSkill);
  AttackEventSpecs = EventsOf(frame, AttackSpec);
  SkillEventSpecs = EventsOf(frame, SkillSpec);
  PassiveEventSpecs = EventsOf(frame, PassiveSpec);
}

void Base::Init(Frame& frame, simkit::EntityRef entity) const {
  Scripts::ApplyToSelf(frame, entity, FireState::RobotPassive, Scripts::FirstEvent(PassiveEventSpecs));
}

void Base::Update(Frame&, simkit::EntityRef, int64_t, int64_t) const {}

void Base::OnStateEnter(Frame&, simkit::EntityRef, FireState) const {}

void Base::OnStateExit(Frame&, simkit::EntityRef, FireState) const {}

int32_t Base::GetMaxHP(int32_t level) const {
  if (!Spec) return 0;
  const simkit::FP growth = simkit::FPConst::_1 + Spec->HP_Lv;
  simkit::FP hp = simkit::FP::FromInt(Spec->HP);
  for (int32_t i = 1; i < level; ++i) {
    const simkit::FP next = MulSaturated(hp, growth);
    if (next == hp) break;  // no growth, or saturated: the rest of the levels change nothing
    hp = next;
  }
  return ClampToInt32(RoundToInt(hp));
}

void Init(Frame& frame) {
  auto& table = Table();
  table.Clear();
  table.Register(RobotType::Sharpshooter, std::make_unique<Sharpshooter>(frame));
  table.Register(RobotType::Cannoneer, std::make_unique<Cannoneer>(frame));
  table.Register(RobotType::Guardian, std::make_unique<Guardian>(frame));
  table.Register(RobotType::Marine, std::make_unique<Marine>(frame));
  table.Register(RobotType::Sniper, std::make_unique<Sniper>(frame));
}

const Base* Get(RobotType type) { return Table().Get(type); }

bool HasScript(RobotType type) {
  switch (type) {
    case RobotType::Sharpshooter:
    case RobotType::Cannoneer:
    case RobotType::Guardian:
    case RobotType::Marine:
    case RobotType::Sniper:
      return true;
    default:
      return false;
  }
}

void Register(RobotType type, std::unique_ptr<const Base> script) { Table().Register(type, std::move(script)); }

}  // namespace Sim::Robots
