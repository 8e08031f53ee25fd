#pragma once
// Checks of the content that the robot and pilot scripts and the NPCs take for granted, run once
// every asset is loaded and every reference resolved:
// - the event lists they read have an element 0 naming a skill event (an id above 0);
// - the skills that fire (the Sharpshooter, Cannoneer and Sniper attacks, the Bomber, Vampire and
//   Succubus skills, every NPC skill but the ShieldNPC's) name an existing projectile;
// - the event a shot carries (element 0 of a firing skill) has at most 3 effects, all a projectile
//   or a mine can hold;
// - every buff effect of an attack, an active skill, an NPC skill and the Sharpshooter passive (which
//   its dash applies) lasts: BuffDuration above 0. Only SniperSpecial and WerewolfSpecial, and the
//   passives applied at creation, may be endless.
// A fault throws simkit::AssetError "FILE: FIELD: reason".
#include "platform/simkit/AssetDB.h"

namespace Sim::Content {

void CheckScriptContent(const simkit::AssetDB::Builder& builder);

}  // namespace Sim::Content
