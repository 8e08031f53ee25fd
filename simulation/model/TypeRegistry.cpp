/*
 * Fills a registry with the name and byte size of the simulation's value types. The kit's types go
 * in first, then asset references and enumerations from two lists of names with one fixed size per
 * list, then the records, which supply their own name and size. Nothing here collects types by
 * itself, so a new one has to be entered by hand.
 */
#include "simulation/model/TypeRegistry.h"

#include "simulation/model/AssetRefs.h"
#include "simulation/model/BotData.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Globals.h"
#include "simulation/model/Input.h"
#include "simulation/model/Item.h"
#include "simulation/model/ItemRootData.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SkillAction.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"

namespace Sim {

namespace {

// Both values come from the record type, so a changed layout needs no edit here.
template <class Record>
void AddRecord(simkit::TypeRegistry& registry) {
  registry.Add(std::string(Record::TypeName), Record::SIZE);
}

}  // namespace

void TypeRegistry::AddGenerated(simkit::TypeRegistry& registry) {
  registry.AddKitTypes();
  // These are entered by name alone, with no C++ type consulted, so a renamed type leaves its old
  // name here and still compiles.
  for (const char* name : {"AssetRefBushGroupSpec", "AssetRefNPCSpec", "AssetRefPilotSpec", "AssetRefProjectileSpec",
                           "AssetRefRailwayPositionSpec", "AssetRefRobotSpec", "AssetRefSkillEventSpec",
                           "AssetRefSkillSpec", "AssetRefSpawnPositionSpec"})
    registry.Add(name, 8);
  // Enumerations take 4 bytes in the records too: SkillAction has EventType at 0 and a gap from 4
  // to 8.
  for (const char* name :
       {"AimingGuideType", "AlertType", "BotState", "CharacterBuffType", "CharacterEventType", "CharacterType",
        "EffectType", "ExtraType", "FireState", "GameMode", "GameState", "InputButtons", "ItemType", "NPCState",
        "NPCType", "PilotType", "PlayerEventType", "RankClass", "RobotType", "SkillEventType", "SubObjectType",
        "TrainType", "TutorialStep"})
    registry.Add(name, 4);
  AddRecord<BotData>(registry);
  AddRecord<Character>(registry);
  AddRecord<CharacterBuff>(registry);
  AddRecord<CurveProjectile>(registry);
  AddRecord<Door>(registry);
  AddRecord<Input>(registry);
  AddRecord<Item>(registry);
  AddRecord<ItemRootData>(registry);
  AddRecord<NPC>(registry);
  AddRecord<Player>(registry);
  AddRecord<Projectile>(registry);
  AddRecord<SkillAction>(registry);
  AddRecord<SubObject>(registry);
  AddRecord<Train>(registry);
  AddRecord<_globals_>(registry);
}

}  // namespace Sim
