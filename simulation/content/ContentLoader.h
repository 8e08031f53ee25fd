#pragma once
// Loads the game's content (the JSON files under <content>/Resources/) into the match's asset
// database, checking everything the rules take for granted. Any fault stops loading with
// "FILE: FIELD: reason"; nothing is defaulted silently.
//
// A file holds one asset: {"path": "Resources/DB/...", "type": TYPE, BODY}, where TYPE is one of
// RobotSpec, PilotSpec, SkillSpec, SkillEventSpec, ProjectileSpec, NPCSpec, SpawnPositionSpec,
// RailwayPositionSpec, BushGroupSpec (BODY: "fields": {every field of the spec}), SimulationConfig
// (BODY: "fields": {the frame's capacities}), EntityPrototype
// (BODY: "components": {component name: {fields}}) or Map (BODY: "entities": [{"prototype": path,
// "components": {component name: {field overrides}}}]). content/README.md describes the format.
#include <memory>
#include <string>
#include <vector>

#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Result.h"
#include "simulation/model/Enums.h"

namespace Sim::Content {

struct ContentFile {
  std::string Name;  // shown in errors
  std::string Text;
};

// Every *.json file under <directory>/Resources, in path order.
simkit::Result<std::vector<ContentFile>> ReadContentDirectory(const std::string& directory);

// The database of these files. `origin` names the whole set in errors about missing assets.
simkit::Result<std::shared_ptr<const simkit::AssetDB>> LoadContent(const std::vector<ContentFile>& files,
                                                                   const std::string& origin);
// ReadContentDirectory, then LoadContent.
simkit::Result<std::shared_ptr<const simkit::AssetDB>> LoadContentDirectory(const std::string& directory);

// Why a match of `mode` cannot be played on the asset `mapId`, or "" when it can: the asset is a
// map, with its spawn points holding enough item points for the mode, and in Solo its railway.
// The loader holds the Solo map and the tutorial map to the same rule.
std::string MapSetupError(const simkit::AssetDB& assets, uint64_t mapId, GameMode mode);

// The paths every match may ask for.
const std::vector<std::string>& RequiredAssetPaths();

}  // namespace Sim::Content
