// The tables built from content/Tables: every one binds, and they agree with the simulation's
// content (unit ids, hit points, skill ids, skill values) and with the language table.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

#include "ServerTestSupport.h"
#include "client/server/tables/AllTableRows.h"
#include "platform/engine/Log.h"

namespace {

using Krothals::LanguageManager;
using Krothals::TableManager;
using servertest::ServerTest;

nlohmann::json SimFields(const std::string& asset) {
  std::ifstream in(std::string(KROTHALS_CONTENT_DIR) + "/Resources/DB/Tables/" + asset + ".json");
  EXPECT_TRUE(in) << asset;
  return in ? nlohmann::json::parse(in)["fields"] : nlohmann::json();
}

class ContentTablesTest : public ServerTest {};

TEST_F(ContentTablesTest, EveryBuiltTableBinds) {
  ForEachTableRow([&](auto row) {
    using Row = typename decltype(row)::type;
    auto asset = app.Resources().Load<engine::TextAsset>("Tables/" + std::string(Row::ClassName));
    ASSERT_NE(asset, nullptr) << Row::ClassName;
    auto rows = ReadTable<Row>(asset->Bytes);
    ASSERT_TRUE(rows) << rows.What();
    EXPECT_FALSE(rows->empty()) << Row::ClassName;
  });
  auto asset = app.Resources().Load<engine::TextAsset>("Tables/LanguageTable");
  ASSERT_NE(asset, nullptr);
  auto rows = ReadLanguageTable(asset->Bytes);
  ASSERT_TRUE(rows) << rows.What();
  for (const auto& [key, texts] : rows.Value()) {
    for (const auto& text : texts) EXPECT_TRUE(text && !text->empty()) << key;
  }
}

TEST_F(ContentTablesTest, UnitsAgreeWithTheSimulation) {
  const TableManager& tables = TableManager::Instance();
  std::set<int32_t> ids;
  for (const UnitTable& unit : tables.UnitTable) ids.insert(unit.Id);
  EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 101, 102, 103, 105, 106}));
  for (const RobotTable& robot : tables.RobotTable) {
    SCOPED_TRACE(robot.Id);
    const nlohmann::json spec = SimFields("Robot" + std::to_string(robot.Id));
    EXPECT_EQ(robot.HP, spec["HP"].get<int32_t>());
    EXPECT_EQ(robot.HP_Lv, spec["HP_Lv"].get<float>());
    EXPECT_EQ(robot.MoveSpeed, spec["MoveSpeed"].get<float>());
    EXPECT_EQ(robot.MainSkill, spec["MainSkill"].get<int32_t>());
    EXPECT_EQ(robot.SubSkill, spec["SubSkill"].get<int32_t>());
    EXPECT_EQ(robot.PassiveSkill, spec["PassiveSkill"].get<int32_t>());
  }
  for (const PilotTable& pilot : tables.PilotTable) {
    SCOPED_TRACE(pilot.Id);
    const nlohmann::json spec = SimFields("Pilot" + std::to_string(pilot.Id));
    EXPECT_EQ(pilot.KrothalSkill, spec["KrothalSkill"].get<int32_t>());
    EXPECT_EQ(pilot.PassiveSkill1, spec["PassiveSkill1"].get<int32_t>());
    EXPECT_EQ(pilot.PassiveSkill2, spec["PassiveSkill2"].get<int32_t>());
  }
  for (const SkillLevelValueTable& row : tables.SkillLevelValueTable) {
    const nlohmann::json spec = SimFields("SkillEvent" + std::to_string(row.EventId));
    ASSERT_TRUE(row.Value);
    EXPECT_EQ(*row.Value, spec["ValueLevel" + std::to_string(row.Level)].get<std::vector<float>>())
        << row.EventId << " level " << row.Level;
  }
}

TEST_F(ContentTablesTest, ItemsAndTextsThatTheTablesNameExist) {
  const TableManager& tables = TableManager::Instance();
  LanguageManager& texts = LanguageManager::Instance();
  engine::LogCapture log;
  for (const UnitTable& unit : tables.UnitTable) {
    const std::string name = unit.PrefabName.value_or("");
    EXPECT_NE(tables.ItemTable.GetData(unit.DefaultSkin), nullptr) << name;
    EXPECT_NE(texts.Get("UnitName_" + name), "");
    EXPECT_NE(texts.Get("UnitDesc_" + name), "");
    const bool robot = unit.Id >= 100;
    for (const char* suffix : robot ? std::vector<const char*>{"Attack", "Skill", "Passive"}
                                    : std::vector<const char*>{"Skill", "Passive1", "Passive2"}) {
      for (const char* kind : {"SkillName_", "SkillDesc_", "SkillSpec_"}) {
        EXPECT_NE(texts.Get(kind + name + suffix), "");
      }
    }
  }
  for (const ItemTable& item : tables.ItemTable) EXPECT_NE(texts.Get(item.Locale.value_or("")), "") << item.Id;
  for (const ShopTable& product : tables.ShopTable) {
    EXPECT_NE(tables.ItemTable.GetData(product.ItemId), nullptr) << product.Id;
    EXPECT_NE(texts.Get(product.Locale.value_or("")), "");
  }
  for (const QuestTable& quest : tables.QuestTable) EXPECT_NE(texts.Get(quest.Locale.value_or("")), "");
  for (const TrophyLeagueTable& step : tables.TrophyLeagueTable) {
    EXPECT_NE(tables.ItemTable.GetData(step.RewardType), nullptr) << step.Id << " step " << step.Step;
  }
  for (const KrothalPassTable& step : tables.KrothalPassTable) {
    EXPECT_NE(tables.ItemTable.GetData(step.FreeRewardId), nullptr) << step.Step;
    EXPECT_NE(tables.ItemTable.GetData(step.CashRewardId), nullptr) << step.Step;
  }
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
