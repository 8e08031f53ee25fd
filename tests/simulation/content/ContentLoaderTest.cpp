#include "simulation/content/ContentLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/KitPrototypes.h"
#include "platform/simkit/Map.h"
#include "simulation/specs/BushGroupSpec.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/PilotSpec.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/RailwayPositionSpec.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"

using namespace Sim;
using Content::ContentFile;
using nlohmann::json;
using simkit::FP;

namespace {

const std::vector<ContentFile>& RealFiles() {
  static const std::vector<ContentFile> files = [] {
    auto read = Content::ReadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!read) throw std::runtime_error(read.Error());
    return read.Value();
  }();
  return files;
}

// The real content with the file whose name ends in `suffix` edited.
std::vector<ContentFile> Edited(const std::string& suffix, const std::function<void(std::string&)>& edit) {
  std::vector<ContentFile> files = RealFiles();
  auto it = std::find_if(files.begin(), files.end(), [&](const ContentFile& f) {
    return f.Name.size() >= suffix.size() && f.Name.compare(f.Name.size() - suffix.size(), suffix.size(), suffix) == 0;
  });
  if (it == files.end()) throw std::runtime_error("no content file " + suffix);
  edit(it->Text);
  return files;
}

// The same, editing the file's JSON (its decimals are rewritten as doubles print, which is exact
// for the values the edits check).
std::vector<ContentFile> EditedJson(const std::string& suffix, const std::function<void(json&)>& edit) {
  return Edited(suffix, [&](std::string& text) {
    json document = json::parse(text);
    edit(document);
    text = document.dump();
  });
}

void Truncate(json& list, size_t size) {
  while (list.size() > size) list.erase(list.size() - 1);
}

std::string LoadError(const std::vector<ContentFile>& files) {
  auto db = Content::LoadContent(files, "content");
  return db ? "" : db.Error();
}

const simkit::AssetDB& RealDB() {
  static const std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Content::LoadContent(RealFiles(), "content");
    if (!loaded) throw std::runtime_error(loaded.Error());
    return loaded.Value();
  }();
  return *db;
}

template <class T>
const T& Found(const std::string& path) {
  const T* byPath = RealDB().FindAsset<T>(path);
  EXPECT_NE(byPath, nullptr) << path;
  if (!byPath) throw std::runtime_error(path);
  EXPECT_EQ(RealDB().FindAsset<T>(*simkit::AssetIdOfPath(path)), byPath) << path;
  EXPECT_EQ(byPath->Path, path);
  return *byPath;
}

}  // namespace

TEST(ContentLoaderTest, TheRealContentLoadsAndAnswersByPathAndById) {
  ASSERT_EQ(Content::LoadContentDirectory(KROTHALS_CONTENT_DIR).Error(), "");
  for (const std::string& path : Content::RequiredAssetPaths()) EXPECT_NE(RealDB().Find(path), nullptr) << path;

  const auto& robot = Found<RobotSpec>("Resources/DB/Tables/Robot101");
  EXPECT_EQ(robot.HP, 2800);
  EXPECT_EQ(robot.HP_Lv, FP::FromRaw(6554));  // 0.1
  EXPECT_EQ(robot.MainSkill, 10101);
  EXPECT_EQ(RealDB().FindAsset<PilotSpec>("Resources/DB/Tables/Robot101"), nullptr);  // wrong type
  EXPECT_EQ(RealDB().FindAsset<RobotSpec>("Resources/DB/Tables/Robot104"), nullptr);  // no Speedster spec

  EXPECT_EQ(Found<PilotSpec>("Resources/DB/Tables/Pilot3").KrothalSkill, 20301);
  const auto& skill = Found<SkillSpec>("Resources/DB/Tables/Skill10201");
  EXPECT_EQ(skill.MarkerType, AimingGuideType::Curve);
  EXPECT_EQ(skill.Projectile, 10201);
  EXPECT_EQ(skill.Event, std::vector<int32_t>{10201});
  const auto& events = Found<SkillEventSpec>("Resources/DB/Tables/SkillEvent10202");
  EXPECT_EQ(events.TypeID, (std::vector<SkillEventType>{SkillEventType::Attack, SkillEventType::Knockback}));
  EXPECT_EQ(events.ValueLevel(1)[0], FP::FromInt(300));
  EXPECT_EQ(events.ValueLevel(15)[0], FP::FromInt(720));
  const auto& projectile = Found<ProjectileSpec>("Resources/DB/Tables/Projectile10601");
  EXPECT_EQ(projectile.PenetrateType, PenetrateType::Character);
  EXPECT_EQ(projectile.Speed, FP::FromInt(30));
  const auto& npcs = Found<NPCSpec>("Resources/DB/Tables/NPC");
  ASSERT_FALSE(npcs.Items.empty());
  EXPECT_EQ(npcs.Items.back().type, NPCType::BossNPC);
  const auto& spawn = Found<SpawnPositionSpec>("Resources/DB/Map1_SpawnPosition");
  EXPECT_GE(spawn.NPCPositions.size(), npcs.Items.size());
  EXPECT_GE(spawn.PlayerPositions.size(), 22u);
  const auto& tutorialSpawn = Found<SpawnPositionSpec>("Resources/DB/Map_Tutorial_SpawnPosition");
  EXPECT_EQ(tutorialSpawn.PlayerPositions[0], (simkit::FPVector2{FP::FromInt(-10), FP::FromInt(-40)}));
  EXPECT_EQ(Found<RailwayPositionSpec>("Resources/DB/Map1_RailwayPosition").PositionDatas.size(), 44u);
  Found<BushGroupSpec>("Resources/DB/Map1_BushGroup");
  Found<simkit::Map>("Resources/DB/Map1");
  // Transform, body, collider, path finder and view, then Character and Player.
  const auto& player = Found<simkit::EntityPrototype>("Resources/DB/Player|EntityPrototype");
  ASSERT_EQ(player.Components.size(), 7u);
  const auto* view = dynamic_cast<const simkit::View_Prototype*>(player.Components[4].get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Template, "Prefabs/EntityViews/Player");
  EXPECT_EQ(view->BindMode, simkit::ViewBindMode::Predicted);
}

TEST(ContentLoaderTest, EveryFaultNamesItsFileAndField) {
  struct Case {
    const char* What;
    std::vector<ContentFile> Files;
    std::string Expected;  // part of the error
  };
  const std::string robot = "Tables/Robot101.json: ";
  const Case cases[] = {
      {"missing field", EditedJson("Robot101.json", [](json& j) { j["fields"].erase("HP"); }),
       robot + "fields.HP: missing"},
      {"unknown field", EditedJson("Robot101.json", [](json& j) { j["fields"]["Colour"] = 3; }),
       robot + "fields.Colour: unknown field"},
      {"unknown top-level key", EditedJson("Robot101.json", [](json& j) { j["comment"] = "x"; }),
       robot + "comment: unknown field"},
      {"wrong type", EditedJson("Robot101.json", [](json& j) { j["fields"]["HP"] = "lots"; }),
       robot + "fields.HP: expected an integer (int32), got string"},
      {"decimal for an integer", EditedJson("Robot101.json", [](json& j) { j["fields"]["HP"] = 2.5; }),
       robot + "fields.HP: expected an integer"},
      {"int32 out of range", EditedJson("Robot101.json", [](json& j) { j["fields"]["HP"] = 3000000000LL; }),
       robot + "fields.HP: 3000000000 is out of the int32 range"},
      {"FP out of range", Edited("Robot101.json", [](std::string& t) { t.replace(t.find("0.1"), 3, "1e20"); }),
       robot + "fields.HP_Lv: \"1e20\" is out of the FP range"},
      {"dangling reference", EditedJson("Robot101.json", [](json& j) { j["fields"]["MainSkill"] = 99999; }),
       robot + "fields.MainSkill: no asset \"Resources/DB/Tables/Skill99999\""},
      {"dangling skill event", EditedJson("Skill10101.json", [](json& j) { j["fields"]["Event"] = {0, -1, 77}; }),
       "Skill10101.json: fields.Event[2]: no asset \"Resources/DB/Tables/SkillEvent77\""},
      {"reference of the wrong type",
       EditedJson("Player.EntityPrototype.json",
                  [](json& j) { j["components"]["Player"]["RobotSpec"] = "Resources/DB/Tables/Skill10101"; }),
       "Player.EntityPrototype.json: components.Player.RobotSpec: \"Resources/DB/Tables/Skill10101\" is not a RobotSpec"},
      {"non-member enumeration number", EditedJson("Skill10101.json", [](json& j) { j["fields"]["MarkerType"] = 0; }),
       "Skill10101.json: fields.MarkerType: 0 is not a value of Line, Arc, Curve"},
      {"unknown enumeration name",
       EditedJson("SkillEvent10101.json", [](json& j) { j["fields"]["TypeID"] = {"Explode"}; }),
       "SkillEvent10101.json: fields.TypeID[0]: \"Explode\" is not one of None, Attack"},
      {"unequal skill-event lists", EditedJson("SkillEvent10202.json", [](json& j) { j["fields"]["ValueLevel7"] = {1}; }),
       "SkillEvent10202.json: fields.ValueLevel7: 1 values, TypeID has 2"},
      {"unequal buff durations", EditedJson("SkillEvent10202.json", [](json& j) { j["fields"]["BuffDuration"] = {0, 0, 0}; }),
       "SkillEvent10202.json: fields.BuffDuration: 3 values, TypeID has 2"},
      {"robot without hit points", EditedJson("Robot101.json", [](json& j) { j["fields"]["HP"] = 0; }),
       robot + "fields.HP: 0 must be above 0"},
      {"negative robot speed", EditedJson("Robot101.json", [](json& j) { j["fields"]["MoveSpeed"] = -0.5; }),
       robot + "fields.MoveSpeed: must not be negative"},
      {"NPC of negative hit points", EditedJson("Tables/NPC.json", [](json& j) { j["fields"]["Items"][2]["HP"] = -1; }),
       "Tables/NPC.json: fields.Items[2].HP: -1 must be above 0"},
      {"negative NPC speed", EditedJson("Tables/NPC.json", [](json& j) { j["fields"]["Items"][0]["MoveSpeed"] = -3; }),
       "Tables/NPC.json: fields.Items[0].MoveSpeed: must not be negative"},
      {"navigation grid of no size", EditedJson("Map1.json", [](json& j) { j["GridSize"] = 0; }),
       "Map1.json: GridSize: 0 must be above 0"},
      {"navigation grid of negative size", EditedJson("Map_Tutorial.json", [](json& j) { j["GridSize"] = -8; }),
       "Map_Tutorial.json: GridSize"},
      {"zero speed", EditedJson("Projectile10101.json", [](json& j) { j["fields"]["Speed"] = 0; }),
       "Projectile10101.json: fields.Speed: must be above 0"},
      {"negative life time", EditedJson("Projectile10101.json", [](json& j) { j["fields"]["LifeTime"] = -1; }),
       "Projectile10101.json: fields.LifeTime: must be above 0"},
      {"zero railway length",
       EditedJson("Map1_RailwayPosition.json", [](json& j) { j["fields"]["PositionDatas"][3]["Length"] = 0; }),
       "Map1_RailwayPosition.json: fields.PositionDatas[3].Length: must be above 0"},
      {"railway of one point",
       EditedJson("Map1_RailwayPosition.json",
                  [](json& j) { j["fields"]["PositionDatas"] = json::array({j["fields"]["PositionDatas"][0]}); }),
       "Map1_RailwayPosition.json: fields.PositionDatas: 1 points, a railway needs at least 2"},
      {"short robot-power list",
       EditedJson("Map1_SpawnPosition.json",
                  [](json& j) { Truncate(j["fields"]["RobotPowerLevel1Positions"], 19); }),
       "Map1_SpawnPosition.json: fields.RobotPowerLevel1Positions: 19 points, Resources/DB/Map1 places 20"},
      {"short shield list",
       EditedJson("Map1_SpawnPosition.json", [](json& j) { Truncate(j["fields"]["ShieldLevel2Positions"], 1); }),
       "Map1_SpawnPosition.json: fields.ShieldLevel2Positions: 1 points, Resources/DB/Map1 places 2"},
      {"tutorial without a robot-power point",
       EditedJson("Map_Tutorial_SpawnPosition.json",
                  [](json& j) { j["fields"]["RobotPowerLevel1Positions"] = json::array(); }),
       "Map_Tutorial_SpawnPosition.json: fields.RobotPowerLevel1Positions: 0 points, Resources/DB/Map_Tutorial places 1"},
      {"more NPCs than points",
       EditedJson("Tables/NPC.json",
                  [](json& j) { for (int i = 0; i < 3; ++i) j["fields"]["Items"].push_back(j["fields"]["Items"][0]); }),
       "Tables/NPC.json: fields.Items: 15 rows, more than the 14 NPCPositions of Resources/DB/Map1_SpawnPosition"},
      {"level range upside down",
       EditedJson("Tables/NPC.json", [](json& j) { j["fields"]["Items"][1]["ShieldLv_min"] = 5; }),
       "Tables/NPC.json: fields.Items[1].ShieldLv_min: 5 is above the range's maximum 1"},
      {"link beyond the map's entities",
       EditedJson("Map_Tutorial.json",
                  [](json& j) {
                    j["entities"] = json::parse(R"([{"prototype": "Resources/DB/Door|EntityPrototype",
                                                     "components": {"Door": {"EntityRef": 2}}}])");
                  }),
       "Map_Tutorial.json: entities[0].components.Door.EntityRef: link 2 is beyond the map's 1 entities"},
      {"link in a prototype",
       EditedJson("Player.EntityPrototype.json",
                  [](json& j) { j["components"]["Player"]["ItemRootDatas"] = json::parse(R"([{}, {"EntityRef": 1}])"); }),
       "Player.EntityPrototype.json: components.Player.ItemRootDatas[1].EntityRef: link 1: an entity prototype has no "
       "map entities"},
      {"unknown component", EditedJson("Door.EntityPrototype.json", [](json& j) { j["components"]["Dor"] = json::object(); }),
       "Door.EntityPrototype.json: components.Dor: unknown component"},
      {"unknown prototype field",
       EditedJson("Door.EntityPrototype.json", [](json& j) { j["components"]["Door"]["Colour"] = 1; }),
       "Door.EntityPrototype.json: components.Door.Colour: unknown field"},
      {"view without a template",
       EditedJson("Door.EntityPrototype.json", [](json& j) { j["components"]["View"]["Template"] = ""; }),
       "Door.EntityPrototype.json: components.View.Template: expected the view template's path"},
      {"unknown bind mode",
       EditedJson("Door.EntityPrototype.json", [](json& j) { j["components"]["View"]["BindMode"] = "Late"; }),
       "Door.EntityPrototype.json: components.View.BindMode: \"Late\" is not one of Verified, Predicted"},
      {"placed entity of a missing prototype",
       EditedJson("Map1.json",
                  [](json& j) { j["entities"] = json::parse(R"([{"prototype": "Resources/DB/Gate|EntityPrototype", "components": {}}])"); }),
       "Map1.json: entities[0].prototype: no entity prototype \"Resources/DB/Gate|EntityPrototype\""},
      {"override of a component the prototype lacks",
       EditedJson("Map1.json",
                  [](json& j) {
                    j["entities"] = json::parse(R"([{"prototype": "Resources/DB/Door|EntityPrototype", "components": {"Item": {}}}])");
                  }),
       "Map1.json: entities[0].components.Item: the prototype \"Resources/DB/Door|EntityPrototype\" has no Item"},
      {"no entities", EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["EntityCapacity"] = 0; }),
       "SimulationConfig.json: fields.EntityCapacity: 0 is not a capacity of entities (1 to 65536)"},
      {"absurd entity capacity",
       EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["EntityCapacity"] = 2000000000; }),
       "SimulationConfig.json: fields.EntityCapacity: 2000000000 is not a capacity of entities"},
      {"negative store capacity",
       EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["ComponentCapacities"]["Projectile"] = -5; }),
       "SimulationConfig.json: fields.ComponentCapacities.Projectile: -5 is not a store capacity of at most EntityCapacity (1 to 638)"},
      {"empty store", EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["ComponentCapacities"]["Item"] = 0; }),
       "SimulationConfig.json: fields.ComponentCapacities.Item: 0 is not a store capacity"},
      {"store beyond the entities",
       EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["ComponentCapacities"]["View"] = 639; }),
       "SimulationConfig.json: fields.ComponentCapacities.View: 639 is not a store capacity of at most EntityCapacity"},
      {"unknown store",
       EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["ComponentCapacities"]["Projectil"] = 5; }),
       "SimulationConfig.json: fields.ComponentCapacities.Projectil: unknown component"},
      {"store capacity of the wrong type",
       EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["ComponentCapacities"]["Door"] = "six"; }),
       "SimulationConfig.json: fields.ComponentCapacities.Door: expected an integer"},
      {"absurd heap", EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["HeapBytes"] = 1 << 30; }),
       "SimulationConfig.json: fields.HeapBytes: 1073741824 is not a heap size in bytes (64 to 16777216)"},
      {"heap not in 8-byte blocks", EditedJson("SimulationConfig.json", [](json& j) { j["fields"]["HeapBytes"] = 4097; }),
       "SimulationConfig.json: fields.HeapBytes: 4097 is not a multiple of 8"},
      {"no heap size", EditedJson("SimulationConfig.json", [](json& j) { j["fields"].erase("HeapBytes"); }),
       "SimulationConfig.json: fields.HeapBytes: missing"},
      {"unknown asset type", EditedJson("Robot101.json", [](json& j) { j["type"] = "RoboSpec"; }),
       robot + "type: \"RoboSpec\" is not one of RobotSpec"},
      {"not JSON", Edited("Robot101.json", [](std::string& t) { t.pop_back(), t.pop_back(); }), robot + "(file): "},
      {"key stated twice", Edited("Robot101.json", [](std::string& t) { t.replace(t.find("\"HP\""), 4, "\"HP\": 1, \"HP\""); }),
       robot + "(file): key \"HP\" stated twice in one object"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadError(c.Files);
    EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << "\n  got: " << error << "\n want: " << c.Expected;
  }
}

TEST(ContentLoaderTest, AMissingRequiredAssetOrATakenPathStopsLoading) {
  std::vector<ContentFile> files = RealFiles();
  std::erase_if(files, [](const ContentFile& f) { return f.Name.ends_with("Tables/Robot105.json"); });
  EXPECT_EQ(LoadError(files), "content: Resources/DB/Tables/Robot105: missing (every match may ask for it)");

  files = RealFiles();
  std::erase_if(files, [](const ContentFile& f) { return f.Name.ends_with("Train.EntityPrototype.json"); });
  EXPECT_EQ(LoadError(files), "content: Resources/DB/Train|EntityPrototype: missing (every match may ask for it)");

  // Two files stating one path: both named.
  files = RealFiles();
  auto robot = *std::find_if(files.begin(), files.end(), [](const ContentFile& f) { return f.Name.ends_with("Robot101.json"); });
  const std::string first = robot.Name;
  robot.Name = "extra/Copy.json";
  files.push_back(robot);
  EXPECT_EQ(LoadError(files), "extra/Copy.json: path: \"Resources/DB/Tables/Robot101\" is also stated by " + first);

  EXPECT_NE(Content::LoadContentDirectory("/nonexistent").Error().find("/nonexistent: Resources: no such folder"),
            std::string::npos);
}
