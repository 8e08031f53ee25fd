#include "simulation/rules/ItemRules.h"

#include "platform/simkit/ValueTypes.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/Consts.h"

namespace Sim::Characters {

using simkit::EntityRef;
using simkit::FP;

namespace {

constexpr FP kPowerCrownTime = FP::FromRaw(1310720);  // 20 s
constexpr int16_t kTopLevel = 4;

}  // namespace

bool CanGetItem(Frame& frame, EntityRef self, ItemType itemType, int16_t level) {
  const Character* c = frame.TryGet<Character>(self);
  if (!c) return false;
  switch (itemType) {
    case ItemType::Shield: return c->ShieldLevel < level;
    case ItemType::RobotPower: return c->RobotPowerLevel < level;
    case ItemType::PilotPower: return c->PilotPowerLevel < level;
    case ItemType::HealKit: {
      const Player* p = frame.TryGet<Player>(self);
      return p && p->HealKitCount < Consts::HealKitMaxCount;
    }
    case ItemType::PowerCrown: return true;
  }
  return false;
}

void OnGetItem(Frame& frame, EntityRef self, ItemType itemType, int16_t level) {
  Character* c = frame.TryGet<Character>(self);
  if (!c) return;
  switch (itemType) {
    case ItemType::Shield: {
      if (level == kTopLevel) frame.Events().AlertEvent(self, AlertType::PickShield);
      const int16_t previous = c->ShieldLevel;
      c->ShieldLevel = level;
      c->MaxShield = Utilities::GetShieldValue(level);
      // A first shield is full; a better one regenerates toward its new maximum.
      if (previous == 0) c->Shield = c->MaxShield;
      break;
    }
    case ItemType::RobotPower:
      if (level == kTopLevel) frame.Events().AlertEvent(self, AlertType::PickRobotPower);
      c->RobotPowerLevel = level;
      break;
    case ItemType::PilotPower:
      if (level == kTopLevel) frame.Events().AlertEvent(self, AlertType::PickPilotPower);
      c->PilotPowerLevel = level;
      break;
    case ItemType::HealKit:
      if (Player* p = frame.TryGet<Player>(self); p && p->HealKitCount < INT16_MAX) ++p->HealKitCount;
      break;
    case ItemType::PowerCrown:
      AddBuff(frame, self, CharacterBuffType::PowerCrown, self, simkit::NullableFP::Of(kPowerCrownTime), FP{});
      frame.Events().EffectEvent(self, EffectType::PowerCrown, {}, FP{}, kPowerCrownTime);
      break;
  }
}

}  // namespace Sim::Characters
