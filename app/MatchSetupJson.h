#pragma once
// Match set-up records read from JSON, for the headless runner.
//
// The objects use the records' field names; a field left out keeps the record's default and an
// unknown key is an error. Values:
//   int32 fields          JSON integers within int32
//   enumerations          the enumerator's name or its number ("GameMode": "Solo" or 1;
//                         "RobotType": "Sniper" or 106); a number must be one of the enumerators
//   RoomRankClass         any int32 number, or a RankClass name ("Rookie", "Beginner", "Senior")
//   FP, FPVector2         raw integers (int64), so values stay exact: {"X": 65536, "Y": -131072}
//                         (both coordinates required)
//   strings               a JSON string (valid UTF-8), "" for the empty text, null for no string
//   Map                   the asset's path (id = AssetIdOfPath(path)) or null for none
//   SimulationConfig      null only: configurations by path are not supported yet
// RuntimeConfig: AICount must not be negative and each bot array must hold at least AICount
// entries (longer arrays are kept; encoding sends the first AICount). A record is accepted only if
// it also encodes (ToByteArray) without error, so it can be sent to peers as it is.
// Errors name the offending field ("AIRobotType[1]: unknown name \"Tank\"").
#include <nlohmann/json.hpp>
#include <string>

#include "platform/simkit/Result.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"

namespace MatchSetup {

simkit::Result<Sim::RuntimeConfig> RuntimeConfigFromJson(const nlohmann::json& json);
simkit::Result<Sim::RuntimePlayer> RuntimePlayerFromJson(const nlohmann::json& json);

// Read and parse a JSON file (at most MaxFileBytes); errors start with the file's path.
inline constexpr size_t MaxFileBytes = 16u << 20;
simkit::Result<Sim::RuntimeConfig> RuntimeConfigFromFile(const std::string& path);
simkit::Result<Sim::RuntimePlayer> RuntimePlayerFromFile(const std::string& path);

}  // namespace MatchSetup
