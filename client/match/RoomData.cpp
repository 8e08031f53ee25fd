#include "RoomData.h"

#include <algorithm>
#include <set>
#include <vector>

#include "RoomProtocol.h"
#include "client/server/ClientStartup.h"
#include "platform/simkit/Map.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals::RoomData {

namespace {

using R = simkit::Result<Sim::RuntimeConfig>;

template <class T>
bool Has(const rooms::PropertyTable& room, const char* key, T& out) {
  return room.TryGet(key, out);
}

}  // namespace

const simkit::Map* MapOfScene(const simkit::AssetDB* assets, const std::string& scene) {
  if (!assets || scene.empty()) return nullptr;
  if (std::none_of(kMapScenes.begin(), kMapScenes.end(), [&](const char* s) { return scene == s; })) return nullptr;
  for (const simkit::Asset* asset : assets->All())
    if (const auto* map = dynamic_cast<const simkit::Map*>(asset); map && map->Scene == scene) return map;
  return nullptr;
}

bool IsScriptedRobot(int32_t type) {
  using T = Sim::RobotType;
  for (T t : {T::Sharpshooter, T::Cannoneer, T::Guardian, T::Marine, T::Sniper})
    if (type == static_cast<int32_t>(t)) return true;
  return false;
}

bool IsScriptedPilot(int32_t type) {
  return type >= static_cast<int32_t>(Sim::PilotType::Medusa) && type <= static_cast<int32_t>(Sim::PilotType::Succubus);
}

R RuntimeConfigOf(const rooms::PropertyTable& room, const simkit::AssetDB* assets) {
  std::string scene;
  int64_t guid = 0;
  if (!Has(room, RoomProtocol::Map, scene)) return R::Fail("no map scene");
  if (!Has(room, RoomProtocol::MapGuid, guid)) return R::Fail("no map id");
  const simkit::Map* map = MapOfScene(assets, scene);
  if (!map) return R::Fail("\"" + scene + "\" is no map scene of this client");
  if (static_cast<int64_t>(map->Id) != guid) return R::Fail("the map id does not belong to \"" + scene + "\"");
  const auto* spawns = assets->FindAsset<Sim::SpawnPositionSpec>(Sim::SpecPaths::SpawnPosition(map->Path));
  if (!spawns) return R::Fail("the map \"" + scene + "\" has no spawn points");

  Sim::RuntimeConfig config;
  int32_t mode = 0;
  if (!Has(room, RoomProtocol::Seed, config.Seed)) return R::Fail("no seed");
  if (!Has(room, RoomProtocol::GameMode, mode)) return R::Fail("no game mode");
  if (mode != static_cast<int32_t>(Sim::GameMode::Solo)) return R::Fail("game mode " + std::to_string(mode) + " is not Solo");
  if (!Has(room, RoomProtocol::RoomRankClass, config.RoomRankClass)) return R::Fail("no room rank class");
  config.Map.Id = map->Id;
  config.GameMode = Sim::GameMode::Solo;

  std::vector<std::string> names;
  std::vector<int32_t> robots, pilots, indexes;
  if (!Has(room, RoomProtocol::AIName, names) || !Has(room, RoomProtocol::AIRobotType, robots) ||
      !Has(room, RoomProtocol::AIPilotType, pilots) || !Has(room, RoomProtocol::AIStartPositionIndex, indexes))
    return R::Fail("a bot array is missing or of another type");
  if (robots.size() != names.size() || pilots.size() != names.size() || indexes.size() != names.size())
    return R::Fail("the bot arrays differ in length");
  std::set<int32_t> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!IsScriptedRobot(robots[i])) return R::Fail("bot robot type " + std::to_string(robots[i]) + " has no script");
    if (!IsScriptedPilot(pilots[i])) return R::Fail("bot pilot type " + std::to_string(pilots[i]) + " has no script");
    if (indexes[i] < 0 || static_cast<size_t>(indexes[i]) >= spawns->PlayerPositions.size())
      return R::Fail("bot spawn index " + std::to_string(indexes[i]) + " is outside the map's spawn list");
    if (!seen.insert(indexes[i]).second) return R::Fail("bot spawn index " + std::to_string(indexes[i]) + " is taken twice");
    config.AIName.emplace_back(names[i]);
    config.AIRobotType.push_back(static_cast<Sim::RobotType>(robots[i]));
    config.AIPilotType.push_back(static_cast<Sim::PilotType>(pilots[i]));
    config.AIStartPosition.push_back(spawns->PlayerPositions[static_cast<size_t>(indexes[i])]);
  }
  config.AICount = static_cast<int32_t>(names.size());
  Sim::RuntimeConfig copy = config;
  if (auto bytes = Sim::RuntimeConfig::ToByteArray(copy); !bytes) return R::Fail("the set-up does not encode: " + bytes.Error());
  return config;
}

std::string Check(const rooms::PropertyTable& room, int32_t rankClass, int32_t maxAICount, const simkit::AssetDB* assets) {
  int32_t status = 0, roomClass = 0, copyClass = 0, remain = 0;
  if (!Has(room, RoomProtocol::Status, status) || (status != 1 && status != 2)) return "\"Status\" is not 1 or 2";
  if (!Has(room, RoomProtocol::RankClass, roomClass) || roomClass != rankClass) return "\"RankClass\" is not the joiner's class";
  if (!Has(room, RoomProtocol::RoomRankClass, copyClass) || copyClass != rankClass)
    return "\"RoomRankClass\" is not the joiner's class";
  if (!Has(room, RoomProtocol::RemainTick, remain) || remain < 0 || remain > RoomProtocol::RoomRemainTick)
    return "\"RemainTick\" is not 0 to 30999";
  std::vector<std::string> names;
  if (Has(room, RoomProtocol::AIName, names) && static_cast<int32_t>(names.size()) != maxAICount)
    return "\"AIName\" does not hold " + std::to_string(maxAICount) + " bots";
  auto config = RuntimeConfigOf(room, assets);
  if (!config) return config.Error();
  return "";
}

}  // namespace Krothals::RoomData
