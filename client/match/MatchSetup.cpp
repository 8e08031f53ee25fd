#include "MatchSetup.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "client/server/Utilities.h"
#include "client/shell/Extensions.h"
#include "platform/simkit/AssetId.h"
#include "simulation/specs/SpecPaths.h"

namespace Krothals::MatchSetup {

Bots DrawBots(int32_t count, int32_t spawnCount, std::span<const AINameTable> names, engine::Random& random) {
  Bots bots;
  count = std::max(0, std::min({count, spawnCount, static_cast<int32_t>(names.size())}));
  std::vector<int32_t> spawns(static_cast<size_t>(std::max(0, spawnCount)));
  std::iota(spawns.begin(), spawns.end(), 0);
  auto spawnOrder = SequenceExtensions::Random(spawns, random);
  for (int32_t i = 0; i < count; ++i) bots.SpawnIndexes.push_back(*spawnOrder.Next());
  auto nameOrder = SequenceExtensions::Random(names, random);
  for (int32_t i = 0; i < count; ++i) bots.Names.push_back(nameOrder.Next()->Name);
  for (int32_t i = 0; i < count; ++i) {
    bots.Pilots.push_back(Utilities::PilotTypeOfDraw(random.Range(0, 100)));
    bots.Robots.push_back(Utilities::RobotTypeOfDraw(random.Range(0, 100)));
  }
  return bots;
}

int32_t DrawSeed(engine::Random& random) { return random.Range(INT32_MIN, INT32_MAX); }

const simkit::Map* FindMap(const simkit::AssetDB* assets, std::string_view path) {
  return assets ? assets->FindAsset<simkit::Map>(path) : nullptr;
}

const Sim::SpawnPositionSpec* FindSpawns(const simkit::AssetDB* assets, std::string_view mapPath) {
  return assets ? assets->FindAsset<Sim::SpawnPositionSpec>(Sim::SpecPaths::SpawnPosition(mapPath)) : nullptr;
}

int64_t MapGuid(std::string_view mapPath) {
  const auto id = simkit::AssetIdOfPath(mapPath);
  return id ? static_cast<int64_t>(*id) : 0;
}

}  // namespace Krothals::MatchSetup
