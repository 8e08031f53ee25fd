// The two real maps: their geometry, the checks of points and railways against it, and the
// set-up check of a match's map, rank class and mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/KitSystems.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/MapGeometry.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsLayers.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/MatchRuns.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/specs/RailwayPositionSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"

using namespace Sim;
using Content::ContentFile;
using nlohmann::json;
using simkit::FP;
using simkit::FPVector2;

namespace {

const std::vector<ContentFile>& RealFiles() {
  static const std::vector<ContentFile> files = [] {
    auto read = Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!read) throw std::runtime_error(read.Error());
    return read.Value();
  }();
  return files;
}

std::shared_ptr<const simkit::AssetDB> RealDB() {
  static const std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Content::LoadContent(RealFiles(), "content");
    if (!loaded) throw std::runtime_error(loaded.Error());
    return loaded.Value();
  }();
  return db;
}

// The real content with one file's JSON edited.
std::vector<ContentFile> EditedJson(const std::string& suffix, const std::function<void(json&)>& edit) {
  std::vector<ContentFile> files = RealFiles();
  auto it = std::find_if(files.begin(), files.end(), [&](const ContentFile& f) { return f.Name.ends_with("/" + suffix); });
  if (it == files.end()) throw std::runtime_error("no content file " + suffix);
  json document = json::parse(it->Text);
  edit(document);
  it->Text = document.dump();
  return files;
}

std::string LoadError(const std::vector<ContentFile>& files) {
  auto db = Content::LoadContent(files, "content");
  return db ? "" : db.Error();
}

const simkit::Map& MapAt(std::string_view path) { return *RealDB()->FindAsset<simkit::Map>(path); }

std::map<int32_t, int> LayerCounts(const simkit::Map& map) {
  std::map<int32_t, int> counts;
  for (const auto& c : map.StaticColliders) ++counts[c.Layer];
  return counts;
}

// A point just outside the first interior wall of Map1, on the mesh but 0.6 from the wall.
json PointBesideAWall() {
  for (const auto& c : MapAt("Resources/DB/Map1").StaticColliders) {
    if (c.Layer != simkit::PhysicsLayers::HighObstacle || c.Position.Magnitude() > FP::FromInt(40)) continue;
    const double x = c.Position.X.AsDouble(), y = c.Position.Y.AsDouble() - c.Shape.Extents.Y.AsDouble() - 0.6;
    return {{"X", x}, {"Y", y}};
  }
  throw std::runtime_error("Map1 has no interior wall");
}

RuntimeConfig ConfigOn(std::string_view map, GameMode mode) {
  RuntimeConfig config;
  config.Seed = 3;
  config.GameMode = mode;
  config.Map.Id = *simkit::AssetIdOfPath(map);
  return config;
}

// Two bots of the given types.
void Bots(RuntimeConfig& config, RobotType robot0, PilotType pilot0, RobotType robot1, PilotType pilot1) {
  config.AICount = 2;
  config.AIName = {"a", "b"};
  config.AIRobotType = {robot0, robot1};
  config.AIPilotType = {pilot0, pilot1};
  config.AIStartPosition = {FPVector2{}, FPVector2{}};
}

}  // namespace

TEST(MapContentTest, BothMapsLoadWithTheirGeometry) {
  const simkit::Map& solo = MapAt("Resources/DB/Map1");
  // The offline start draws whole-number points in -50..49 on each axis: all inside the world.
  EXPECT_EQ(solo.WorldSizeX, 128);
  EXPECT_EQ(solo.WorldSizeY, 128);
  ASSERT_EQ(solo.NavMeshes.size(), 1u);
  EXPECT_GT(solo.NavMeshes[0].Triangles().size(), 1000u);
  const auto layers = LayerCounts(solo);
  for (int32_t layer : {4, 10, 11, 15, 16}) EXPECT_GT(layers.count(layer), 0u) << "layer " << layer;
  // Areas are triggers; bushes and buildings carry distinct numbers from 1.
  std::set<int16_t> bushes, buildings;
  for (const auto& c : solo.StaticColliders) {
    const bool area = c.Layer == 4 || c.Layer == 10 || c.Layer == 15;
    EXPECT_EQ(c.IsTrigger, area) << "layer " << c.Layer;
    if (c.Layer == 10 || c.Layer == 15) {
      ASSERT_TRUE(c.TagAsInt16()) << c.Tag;
      EXPECT_GE(*c.TagAsInt16(), 1);
      EXPECT_TRUE((c.Layer == 10 ? bushes : buildings).insert(*c.TagAsInt16()).second) << c.Tag;
    }
  }
  // The safe-spawn search ends at the origin, which is clear of walls and blockers.
  EXPECT_EQ(simkit::FindStaticOverlap(solo, {}, simkit::Shape2D::MakeCircle(FP::FromInt(1)), simkit::PhysicsLayers::BlockingMask), -1);

  const simkit::Map& tutorial = MapAt("Resources/DB/Map_Tutorial");
  ASSERT_EQ(tutorial.NavMeshes.size(), 1u);
  EXPECT_EQ(LayerCounts(tutorial).begin()->first, 11);  // walls only
  // The script's door points lie on the course, so a closed door stands across its path.
  const std::pair<int64_t, int64_t> doors[] = {{570163, -1363148}, {647495, -521011}, {-668467, 144179},
                                               {-763494, 819200},  {271319, 1853358}, {1422131, 3004825}};
  for (auto [x, y] : doors) {
    FPVector2 nearest;
    const FPVector2 p{FP::FromRaw(x), FP::FromRaw(y)};
    ASSERT_TRUE(tutorial.NavMeshes[0].FindNearestPoint(p, {~uint64_t{0}}, nearest));
    EXPECT_EQ(nearest, p);
  }
}

TEST(MapContentTest, APathJoinsOppositeStartsWithoutCrossingAWall) {
  const simkit::Map& map = MapAt("Resources/DB/Map1");
  const auto& spawn = *RealDB()->FindAsset<SpawnPositionSpec>("Resources/DB/Map1_SpawnPosition");
  const size_t half = spawn.PlayerPositions.size() / 2;
  HeadlessMatch match(ConfigOn("Resources/DB/Map1", GameMode::Solo), RealDB());
  const simkit::Physics2D physics(match.CurrentFrame(), &map);
  for (size_t i = 0; i < half; i += 3) {
    const FPVector2 from = spawn.PlayerPositions[i], to = spawn.PlayerPositions[i + half];
    FPVector2 waypoints[64];
    bool truncated = false;
    const int32_t count = map.NavMeshes[0].FindPath(from, to, {}, waypoints, truncated);
    ASSERT_GT(count, 0) << i;
    EXPECT_FALSE(truncated);
    EXPECT_EQ(waypoints[count - 1], to);
    FPVector2 at = from;
    for (int32_t k = 0; k < count; ++k) {
      EXPECT_FALSE(physics.LineCast(at, waypoints[k], 1 << simkit::PhysicsLayers::HighObstacle, simkit::QueryOptions::HitStatics))
          << "start " << i << ", leg " << k;
      at = waypoints[k];
    }
  }
}

TEST(MapContentTest, APlayerDrivenIntoAWallStopsAtIt) {
  HeadlessMatch match(ConfigOn("Resources/DB/Map1", GameMode::Solo), RealDB());
  Frame& f = match.CurrentFrame();
  const simkit::EntityRef player = simkit::CreateEntity(f, *RealDB()->FindAsset<simkit::EntityPrototype>("Resources/DB/Player|EntityPrototype"));
  // Below the first interior wall, heading straight up into it at 6 units a second for 3 s.
  const json beside = PointBesideAWall();
  const FPVector2 start{FP::FromRaw(static_cast<int64_t>(beside["X"].get<double>() * 65536)),
                        FP::FromRaw(static_cast<int64_t>(beside["Y"].get<double>() * 65536) - 3 * 65536)};
  f.Get<simkit::Transform2D>(player).Position = start;
  f.Get<simkit::PhysicsBody2D>(player).Velocity = {FP{}, FP::FromInt(6)};
  simkit::PhysicsSystem2D physics;
  for (int tick = 0; tick < 180; ++tick) physics.Update(f);
  const FPVector2 end = f.Get<simkit::Transform2D>(player).Position;
  EXPECT_EQ(end.X, start.X);
  // It moved up to the wall and no further: its circle (radius 0.5) touches the wall's face.
  const simkit::Map& map = MapAt("Resources/DB/Map1");
  EXPECT_GT(end.Y, start.Y + FP::FromInt(2));
  EXPECT_EQ(simkit::FindStaticOverlap(map, end, simkit::Shape2D::MakeCircle(FP::FromRaw(32700)), simkit::PhysicsLayers::BlockingMask), -1);
  EXPECT_NE(simkit::FindStaticOverlap(map, end, simkit::Shape2D::MakeCircle(FP::FromRaw(33000)), simkit::PhysicsLayers::BlockingMask), -1);
}

TEST(MapContentTest, BrokenMapsNameTheirFileAndField) {
  struct Case {
    const char* What;
    std::vector<ContentFile> Files;
    std::string Expected;  // part of the error
  };
  const Case cases[] = {
      {"bad geometry value", EditedJson("Map1.json", [](json& j) { j["StaticColliders"][0]["Layer"] = "Lava"; }),
       "Map1.json: StaticColliders[0].Layer: no layer is named \"Lava\""},
      {"unknown map key", EditedJson("Map1.json", [](json& j) { j["WorldSize"] = 5; }), "Map1.json: WorldSize: unknown field"},
      {"broken mesh", EditedJson("Map_Tutorial.json", [](json& j) { j["NavMeshes"][0]["Triangles"][0]["Vertices"][1] = 9999; }),
       "Map_Tutorial.json: NavMeshes[0]: Triangles[0]: vertex index 9999 out of range"},
      {"decimal beyond a double",
       EditedJson("Map1.json", [](json& j) { j["StaticColliders"][0]["Position"]["X"] = "PLACEHOLDER"; }),
       "Map1.json: StaticColliders[0].Position.X: \"0.0000076293945312499999999\" has more digits"},
      {"no navigation mesh", EditedJson("Map_Tutorial.json", [](json& j) { j.erase("NavMeshes"); }),
       "Map_Tutorial.json: NavMeshes: Resources/DB/Map_Tutorial has spawn points"},
      {"start off the mesh",
       EditedJson("Map1_SpawnPosition.json", [](json& j) { j["fields"]["PlayerPositions"][3] = {{"X", 61}, {"Y", 0}}; }),
       "Map1_SpawnPosition.json: fields.PlayerPositions[3]: (61, 0) is off the navigation mesh of Resources/DB/Map1"},
      {"item inside a hole of the mesh",
       EditedJson("Map1_SpawnPosition.json", [](json& j) { j["fields"]["ShieldLevel2Positions"][1] = {{"X", 14}, {"Y", 10}}; }),
       "Map1_SpawnPosition.json: fields.ShieldLevel2Positions[1]: (14, 10) is off the navigation mesh"},
      {"NPC beside a wall",
       EditedJson("Map1_SpawnPosition.json", [](json& j) { j["fields"]["NPCPositions"][2] = PointBesideAWall(); }),
       "Map1_SpawnPosition.json: fields.NPCPositions[2]: "},
      {"tutorial item beside a wall",
       EditedJson("Map_Tutorial_SpawnPosition.json",
                  [](json& j) { j["fields"]["RobotPowerLevel1Positions"][0] = {{"X", -16.5}, {"Y", -40}}; }),
       "Map_Tutorial_SpawnPosition.json: fields.RobotPowerLevel1Positions[0]: (-16.5, -40) lies within 1 of StaticColliders["},
      {"railway length off by more than 0.01",
       EditedJson("Map1_RailwayPosition.json",
                  [](json& j) { j["fields"]["PositionDatas"][5]["Length"] = j["fields"]["PositionDatas"][5]["Length"].get<double>() + 0.02; }),
       "Map1_RailwayPosition.json: fields.PositionDatas[5].Length: "},
      {"railway whose last point does not close the loop",
       EditedJson("Map1_RailwayPosition.json", [](json& j) { j["fields"]["PositionDatas"].back()["Length"] = 1; }),
       "Map1_RailwayPosition.json: fields.PositionDatas[43].Length: 1, but point 0 lies "},
      {"short pilot-power list",
       EditedJson("Map1_SpawnPosition.json", [](json& j) { j["fields"]["PilotPowerLevel3Positions"] = json::array(); }),
       "Map1_SpawnPosition.json: fields.PilotPowerLevel3Positions: 0 points, Resources/DB/Map1 places 1 in a Solo match"},
      {"collider on no layer",
       EditedJson("Item.EntityPrototype.json", [](json& j) { j["components"]["PhysicsCollider2D"]["Layer"] = 32; }),
       "Item.EntityPrototype.json: components.PhysicsCollider2D.Layer: 32 is not a layer"},
      {"unknown shape",
       EditedJson("Door.EntityPrototype.json", [](json& j) { j["components"]["PhysicsCollider2D"]["Shape"] = {{"Type", "Hexagon"}}; }),
       "Door.EntityPrototype.json: components.PhysicsCollider2D.Shape.Type: \"Hexagon\" is not one of Point, Circle, Box"},
      {"circle with extents",
       EditedJson("Item.EntityPrototype.json",
                  [](json& j) { j["components"]["PhysicsCollider2D"]["Shape"]["Extents"] = {{"X", 1}, {"Y", 1}}; }),
       "Item.EntityPrototype.json: components.PhysicsCollider2D.Shape.Extents: unknown field"},
      {"unknown callback bit",
       EditedJson("Train.EntityPrototype.json", [](json& j) { j["components"]["PhysicsCallbacks2D"]["Flags"] = 6; }),
       "Train.EntityPrototype.json: components.PhysicsCallbacks2D.Flags: 6 has bits besides"},
  };
  for (const Case& c : cases) {
    std::vector<ContentFile> files = c.Files;
    for (ContentFile& file : files) {
      const auto at = file.Text.find("\"PLACEHOLDER\"");
      // Just below half a raw unit, which a double cannot tell from half a raw unit.
      if (at != std::string::npos) file.Text.replace(at, 13, "0.0000076293945312499999999");
    }
    const std::string error = LoadError(files);
    EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << "\n  got: " << error << "\n want: " << c.Expected;
  }
}

TEST(MatchSetupTest, APlayerRecordNeedsScriptedTypes) {
  RuntimePlayer player;
  EXPECT_EQ(PlayerSetupError(player), "");
  player.RobotType = RobotType::Speedster;
  EXPECT_EQ(PlayerSetupError(player), "RobotType: Speedster (104) has no script");
  player.RobotType = RobotType::Marine;
  player.PilotType = static_cast<PilotType>(0);
  EXPECT_EQ(PlayerSetupError(player), "PilotType: 0 has no script");
}

TEST(MatchSetupTest, RefusesWhatNoMatchCanStartFrom) {
  const auto db = RealDB();
  auto with = [](RuntimeConfig config, const std::function<void(RuntimeConfig&)>& edit) {
    edit(config);
    return config;
  };
  const RuntimeConfig solo = ConfigOn("Resources/DB/Map1", GameMode::Solo);
  EXPECT_EQ(SetupError(solo, db.get()), "");
  EXPECT_EQ(SetupError(ConfigOn("Resources/DB/Map_Tutorial", GameMode::Tutorial), db.get()), "");
  for (int32_t rank : {-2, -1, 0}) EXPECT_EQ(SetupError(with(solo, [&](RuntimeConfig& c) { c.RoomRankClass = rank; }), db.get()), "");

  const std::pair<RuntimeConfig, std::string> refused[] = {
      {with(solo, [](RuntimeConfig& c) { c.RoomRankClass = 1; }), "RoomRankClass 1 is none of Rookie (-2), Beginner (-1) and Senior (0)"},
      {with(solo, [](RuntimeConfig& c) { c.RoomRankClass = -3; }), "RoomRankClass -3 is none of"},
      {with(solo, [](RuntimeConfig& c) { c.GameMode = static_cast<GameMode>(2); }), "GameMode 2 is neither Tutorial (0) nor Solo (1)"},
      {ConfigOn("Resources/DB/Tables/Robot101", GameMode::Solo), "Map: Resources/DB/Tables/Robot101: not a map asset"},
      {ConfigOn("Resources/DB/Map9", GameMode::Solo), "Map: no map asset with id 0x"},
      // An empty set-up ({} to the runner) names no map: it would run an empty match to the cap.
      {with(solo, [](RuntimeConfig& c) { c.Map = {}; }), "Map: none; a match needs a map"},
      {with(ConfigOn("Resources/DB/Map_Tutorial", GameMode::Tutorial), [](RuntimeConfig& c) { c.Map = {}; }),
       "Map: none; a match needs a map"},
      // A bot of a type without a script cannot be driven; it does not play as another.
      {with(solo, [](RuntimeConfig& c) { Bots(c, RobotType::Sniper, PilotType::Frank, RobotType::Speedster, PilotType::Frank); }),
       "AIRobotType[1]: Speedster (104) has no script"},
      {with(solo, [](RuntimeConfig& c) { Bots(c, RobotType::Sniper, static_cast<PilotType>(9), RobotType::Sniper, PilotType::Frank); }),
       "AIPilotType[0]: 9 has no script"},
      // The tutorial course has no railway for a Solo match's train.
      {ConfigOn("Resources/DB/Map_Tutorial", GameMode::Solo), "Map: Resources/DB/Map_Tutorial: no railway"},
  };
  for (const auto& [config, expected] : refused) {
    const std::string error = SetupError(config, db.get());
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    // Every peer's match factory refuses the same record.
    RuntimeConfig copy = config;
    if (copy.GameMode != GameMode::Tutorial && copy.GameMode != GameMode::Solo) continue;  // not even encodable
    auto bytes = RuntimeConfig::ToByteArray(copy);
    ASSERT_TRUE(bytes.Ok()) << bytes.Error();
    MatchFactory factory(simkit::KitSettings::Default(), {}, db);
    auto match = factory.Create(bytes.Value());
    ASSERT_FALSE(match.Ok());
    EXPECT_EQ(match.Error(), "set-up record: " + error);
  }
  // A headless match refuses a rank class that no peer would take.
  EXPECT_THROW(HeadlessMatch(with(solo, [](RuntimeConfig& c) { c.RoomRankClass = 5; })), std::invalid_argument);
}
