#pragma once
// The room's match set-up as peers wrote it: the checks a joiner holds it to, and the
// Sim::RuntimeConfig built from it.
#include <cstdint>
#include <string>

#include "platform/rooms/PropertyTable.h"
#include "platform/simkit/AssetDB.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Result.h"
#include "simulation/model/RuntimeConfig.h"

namespace Krothals::RoomData {

// Why the room's properties cannot be played by a joiner of `rankClass`, whose class has
// `maxAICount` bots, or "" when they can: "Status" 1 or 2; "RankClass" and "RoomRankClass" equal
// to the joiner's class; "RemainTick" 0 to 30999; "GameMode" 1; "SEED" an int; "MAP" a map scene
// of the client whose map asset's id equals "MAP-GUID"; "AIName" of `maxAICount` names and the
// other three bot arrays as long; every bot robot and pilot a type the simulation has a script
// for; spawn indexes distinct and inside the map's PlayerPositions; the encoded RuntimeConfig
// within its 1024 bytes.
std::string Check(const rooms::PropertyTable& room, int32_t rankClass, int32_t maxAICount, const simkit::AssetDB* assets);

// The set-up record of the room: Map = "MAP-GUID", Seed, GameMode, RoomRankClass, the bots'
// names, robots and pilots, and their start points from the map's spawn list. An error for
// properties Check refuses on their own (the class and bot count aside).
simkit::Result<Sim::RuntimeConfig> RuntimeConfigOf(const rooms::PropertyTable& room, const simkit::AssetDB* assets);

// The map asset a room's "MAP" names (the one whose Scene it is), or none.
const simkit::Map* MapOfScene(const simkit::AssetDB* assets, const std::string& scene);

// Robot and pilot types the simulation has scripts for.
bool IsScriptedRobot(int32_t type);
bool IsScriptedPilot(int32_t type);

}  // namespace Krothals::RoomData
