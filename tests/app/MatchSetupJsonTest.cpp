#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/MatchSetupJson.h"
#include "platform/simkit/AssetId.h"

using nlohmann::json;
using Sim::PilotType;
using Sim::RobotType;
using simkit::FP;
using simkit::FPVector2;

namespace {

FPVector2 V(int64_t x, int64_t y) { return {FP::FromRaw(x), FP::FromRaw(y)}; }

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace

TEST(MatchSetupJsonTest, FullConfig) {
  const json j = json::parse(R"({
    "Seed": -12345,
    "Map": "Resources/DB/Map1",
    "SimulationConfig": null,
    "GameMode": "Solo",
    "RoomRankClass": "Rookie",
    "AICount": 2,
    "AIName": ["Zoë", null, "spare"],
    "AIRobotType": ["Sniper", 102, "Marine"],
    "AIPilotType": [4, "Werewolf", "Medusa"],
    "AIStartPosition": [{"X": 65536, "Y": -131072}, {"Y": 1, "X": -9223372036854775808},
                        {"X": 0, "Y": 0}]
  })");
  auto config = MatchSetup::RuntimeConfigFromJson(j);
  ASSERT_TRUE(config.Ok()) << config.Error();
  const Sim::RuntimeConfig& c = config.Value();
  EXPECT_EQ(c.Seed, -12345);
  EXPECT_EQ(c.Map.Id, simkit::AssetIdOfPath("Resources/DB/Map1").value());
  EXPECT_EQ(c.SimulationConfig.Id, 0u);
  EXPECT_EQ(c.GameMode, Sim::GameMode::Solo);
  EXPECT_EQ(c.RoomRankClass, -2);
  EXPECT_EQ(c.AICount, 2);
  // Arrays longer than AICount are kept as given.
  EXPECT_EQ(c.AIName,
            (std::vector<std::optional<std::string>>{"Zo\xC3\xAB", std::nullopt, "spare"}));
  EXPECT_EQ(c.AIRobotType,
            (std::vector<RobotType>{RobotType::Sniper, RobotType::Cannoneer, RobotType::Marine}));
  EXPECT_EQ(c.AIPilotType,
            (std::vector<PilotType>{PilotType::Vampire, PilotType::Werewolf, PilotType::Medusa}));
  EXPECT_EQ(c.AIStartPosition,
            (std::vector<FPVector2>{V(65536, -131072), V(std::numeric_limits<int64_t>::min(), 1),
                                    V(0, 0)}));
}

TEST(MatchSetupJsonTest, FullPlayer) {
  const json j = json::parse(R"({
    "Name": "김민준", "StartPosition": {"X": -1, "Y": 196608},
    "RobotType": "Guardian", "RobotLevel": 5, "RobotSkin": 2, "RobotTrophy": 2147483647,
    "PilotType": 6, "PilotLevel": 7, "PilotSkin": 8, "PilotTrophy": -2147483648
  })");
  auto player = MatchSetup::RuntimePlayerFromJson(j);
  ASSERT_TRUE(player.Ok()) << player.Error();
  Sim::RuntimePlayer expected;
  expected.Name = "\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA4\x80";
  expected.StartPosition = V(-1, 196608);
  expected.RobotType = RobotType::Guardian;
  expected.RobotLevel = 5;
  expected.RobotSkin = 2;
  expected.RobotTrophy = 2147483647;
  expected.PilotType = PilotType::Succubus;
  expected.PilotLevel = 7;
  expected.PilotSkin = 8;
  expected.PilotTrophy = -2147483648;
  EXPECT_EQ(player.Value(), expected);
}

TEST(MatchSetupJsonTest, OmittedFieldsKeepDefaultsAndNullMeansNone) {
  auto config = MatchSetup::RuntimeConfigFromJson(json::object());
  ASSERT_TRUE(config.Ok()) << config.Error();
  EXPECT_EQ(config.Value(), Sim::RuntimeConfig{});

  auto player = MatchSetup::RuntimePlayerFromJson(json::object());
  ASSERT_TRUE(player.Ok()) << player.Error();
  EXPECT_EQ(player.Value(), Sim::RuntimePlayer{});

  auto named = MatchSetup::RuntimePlayerFromJson(json::parse(R"({"Name": null})"));
  ASSERT_TRUE(named.Ok());
  EXPECT_EQ(named->Name, std::nullopt);
  auto empty = MatchSetup::RuntimePlayerFromJson(json::parse(R"({"Name": ""})"));
  ASSERT_TRUE(empty.Ok());
  EXPECT_EQ(empty->Name, std::optional<std::string>(""));

  auto rank =
      MatchSetup::RuntimeConfigFromJson(json::parse(R"({"RoomRankClass": -7, "Map": null})"));
  ASSERT_TRUE(rank.Ok()) << rank.Error();
  EXPECT_EQ(rank->RoomRankClass, -7);  // any int32 number is taken
  EXPECT_EQ(rank->Map.Id, 0u);
}

TEST(MatchSetupJsonTest, BadConfigsNameTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([])", "RuntimeConfig: expected a JSON object"},
      {R"({"Foo": 1})", "unknown key \"Foo\""},
      {R"({"seed": 1})", "unknown key \"seed\""},
      {R"({"Seed": 1.5})", "Seed: expected an integer"},
      {R"({"Seed": 3.0})", "Seed: expected an integer"},
      {R"({"Seed": "1"})", "Seed: expected an integer"},
      {R"({"Seed": true})", "Seed: expected an integer"},
      {R"({"Seed": 2147483648})", "Seed: 2147483648 is out of int32 range"},
      {R"({"Seed": -2147483649})", "Seed: -2147483649 is out of int32 range"},
      {R"({"Seed": 18446744073709551615})", "Seed: 18446744073709551615 is out of int32 range"},
      {R"({"Map": 5})", "Map: expected an asset path or null"},
      {R"({"SimulationConfig": "Resources/DB/Sim"})", "SimulationConfig: not supported yet"},
      {R"({"GameMode": "Duo"})", "GameMode: unknown name \"Duo\""},
      {R"({"GameMode": 2})", "GameMode: 2 is not a value"},
      {R"({"GameMode": null})", "GameMode: expected a name or an integer"},
      {R"({"RoomRankClass": "Expert"})", "RoomRankClass: unknown name \"Expert\""},
      {R"({"RoomRankClass": 4294967296})", "RoomRankClass: 4294967296 is out of int32 range"},
      {R"({"AICount": -1})", "AICount: -1 is negative"},
      {R"({"AICount": 1})", "AIName: has 0 entries, fewer than AICount 1"},
      {R"({"AICount": 1, "AIName": [null], "AIRobotType": [101], "AIPilotType": [1]})",
       "AIStartPosition: has 0 entries"},
      {R"({"AIName": "x"})", "AIName: expected an array"},
      {R"({"AIName": [null, 5]})", "AIName[1]: expected a string or null"},
      {R"({"AIRobotType": ["Tank"]})", "AIRobotType[0]: unknown name \"Tank\""},
      {R"({"AIRobotType": [0]})", "AIRobotType[0]: 0 is not a value"},
      {R"({"AIPilotType": [7]})", "AIPilotType[0]: 7 is not a value"},
      {R"({"AIStartPosition": [[1, 2]]})", "AIStartPosition[0]: expected an object"},
      {R"({"AIStartPosition": [{"X": 1}]})", "AIStartPosition[0].Y: missing"},
      {R"({"AIStartPosition": [{"X": 1.5, "Y": 0}]})", "AIStartPosition[0].X: expected an integer"},
      {R"({"AIStartPosition": [{"X": 0, "Y": 9223372036854775808}]})",
       "AIStartPosition[0].Y: 9223372036854775808 is out of raw FP, int64 range"},
      {R"({"AIStartPosition": [{"X": 0, "Y": 0, "Z": 0}]})",
       "AIStartPosition[0]: unknown key \"Z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto config = MatchSetup::RuntimeConfigFromJson(json::parse(c.json));
    ASSERT_FALSE(config.Ok());
    EXPECT_NE(config.Error().find(c.error), std::string::npos) << config.Error();
  }
}

TEST(MatchSetupJsonTest, BadPlayersNameTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"("player")", "RuntimePlayer: expected a JSON object"},
      {R"({"Level": 1})", "unknown key \"Level\""},
      {R"({"Name": 5})", "Name: expected a string or null"},
      {R"({"RobotType": "Tank"})", "RobotType: unknown name \"Tank\""},
      {R"({"RobotType": 107})", "RobotType: 107 is not a value"},
      {R"({"PilotType": "medusa"})", "PilotType: unknown name \"medusa\""},
      {R"({"PilotLevel": 4294967296})", "PilotLevel: 4294967296 is out of int32 range"},
      {R"({"RobotSkin": [1]})", "RobotSkin: expected an integer"},
      {R"({"StartPosition": [1, 2]})", "StartPosition: expected an object"},
      {R"({"StartPosition": {"X": "1", "Y": 0}})", "StartPosition.X: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto player = MatchSetup::RuntimePlayerFromJson(json::parse(c.json));
    ASSERT_FALSE(player.Ok());
    EXPECT_NE(player.Error().find(c.error), std::string::npos) << player.Error();
  }
}

TEST(MatchSetupJsonTest, RecordsMustEncode) {
  // Valid JSON that would not survive the trip to peers.
  json many = {{"AICount", 20}};
  many["AIName"] = json::array();
  for (int i = 0; i < 20; ++i) many["AIName"].push_back(std::string(40, 'b'));
  many["AIRobotType"] = std::vector<int>(20, 101);
  many["AIPilotType"] = std::vector<int>(20, 1);
  many["AIStartPosition"] = std::vector<json>(20, json{{"X", 0}, {"Y", 0}});
  auto config = MatchSetup::RuntimeConfigFromJson(many);
  ASSERT_FALSE(config.Ok());
  EXPECT_NE(config.Error().find("past the end of 1024 bytes"), std::string::npos) << config.Error();

  auto longName = MatchSetup::RuntimePlayerFromJson(json{{"Name", std::string(9000, 'n')}});
  ASSERT_FALSE(longName.Ok());
  EXPECT_NE(longName.Error().find("8192 bytes"), std::string::npos) << longName.Error();

  // Built in code, a JSON string can hold bytes that are not UTF-8; peers would read them
  // repaired, so they are refused here.
  auto badText = MatchSetup::RuntimePlayerFromJson(json{{"Name", "a\xC3"}});
  ASSERT_FALSE(badText.Ok());
  EXPECT_NE(badText.Error().find("Name: is not valid UTF-8"), std::string::npos) << badText.Error();
}

TEST(MatchSetupJsonTest, Files) {
  const std::string good = WriteTemp("setup_config.json", R"({"Seed": 3, "GameMode": 1})");
  auto config = MatchSetup::RuntimeConfigFromFile(good);
  ASSERT_TRUE(config.Ok()) << config.Error();
  EXPECT_EQ(config->Seed, 3);
  EXPECT_EQ(config->GameMode, Sim::GameMode::Solo);

  const std::string player =
      WriteTemp("setup_player.json", R"({"Name": "P1", "RobotType": "Marine"})");
  auto p = MatchSetup::RuntimePlayerFromFile(player);
  ASSERT_TRUE(p.Ok()) << p.Error();
  EXPECT_EQ(p->RobotType, RobotType::Marine);

  struct Case {
    std::string path;
    std::string error;
  };
  const std::string missing = testing::TempDir() + "no_such_setup.json";
  const std::string broken = WriteTemp("setup_broken.json", "{\"Seed\": 1,");
  const std::string invalidUtf8 = WriteTemp("setup_utf8.json", "{\"Name\": \"\xC3\"}");
  const std::string badField = WriteTemp("setup_bad.json", R"({"GameMode": "Duo"})");
  const Case cases[] = {
      {missing, missing + ": cannot open file"},
      {broken, broken + ": not valid JSON: [json.exception.parse_error"},
      {invalidUtf8, invalidUtf8 + ": not valid JSON"},
      {badField, badField + ": GameMode: unknown name"},
      {testing::TempDir(), testing::TempDir() + ": not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto result = MatchSetup::RuntimeConfigFromFile(c.path);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error().rfind(c.error, 0), 0u) << result.Error();
  }
  auto playerMissing = MatchSetup::RuntimePlayerFromFile(missing);
  ASSERT_FALSE(playerMissing.Ok());
  EXPECT_EQ(playerMissing.Error().rfind(missing + ": cannot open file", 0), 0u) << playerMissing.Error();
}
