#pragma once
// What a taken item does to the character that takes it.
#include <cstdint>

#include "platform/simkit/EntityRef.h"
#include "simulation/model/Enums.h"

namespace Sim {

class Frame;

namespace Characters {

// Shield: the shield level and its maximum (a first shield fills up; a later one keeps the current
// value); RobotPower / PilotPower: the level; HealKit: one more heal kit for a player; PowerCrown:
// a 20 s PowerCrown buff with its effect. Level-4 power and shield items raise their alert.
void OnGetItem(Frame& frame, simkit::EntityRef self, ItemType itemType, int16_t level);

// Whether the character may take an item of this kind and level: a power or shield item above its
// level, a heal kit below the heal-kit maximum, a Power Crown always.
bool CanGetItem(Frame& frame, simkit::EntityRef self, ItemType itemType, int16_t level);

}  // namespace Characters
}  // namespace Sim
