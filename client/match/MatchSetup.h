#pragma once
// What the room's creator and the offline starts draw for a match: the bots' spawns, names and
// units, and the room's seed, all from the client's general random source; and the map's assets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/server/tables/AINameTable.h"
#include "platform/engine/Random.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Map.h"
#include "simulation/model/Enums.h"
#include "simulation/specs/SpawnPositionSpec.h"

namespace Krothals::MatchSetup {

// The bots of a match, by bot index.
struct Bots {
  std::vector<int32_t> SpawnIndexes;  // into the map's PlayerPositions, all different
  std::vector<std::optional<std::string>> Names;
  std::vector<Sim::PilotType> Pilots;
  std::vector<Sim::RobotType> Robots;
};

// `count` bots, fewer when the spawn list or the name table is shorter: the first spawns of a
// random order of the map's spawns, the names of the first rows of a random order of the name
// table, then for each bot its pilot and then its robot (Utilities::PilotTypeOfDraw and
// RobotTypeOfDraw), in that order of draws.
Bots DrawBots(int32_t count, int32_t spawnCount, std::span<const AINameTable> names, engine::Random& random);

// A seed uniform over every int but the largest.
int32_t DrawSeed(engine::Random& random);

// The map asset at `path` and its spawn asset (path + "_SpawnPosition"); none when missing.
const simkit::Map* FindMap(const simkit::AssetDB* assets, std::string_view path);
const Sim::SpawnPositionSpec* FindSpawns(const simkit::AssetDB* assets, std::string_view mapPath);

// The id of a map asset as the room's "MAP-GUID" carries it.
int64_t MapGuid(std::string_view mapPath);

}  // namespace Krothals::MatchSetup
