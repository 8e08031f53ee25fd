// The data tables: loading on the first use, searches, missing rows and missing or broken tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "platform/engine/Log.h"

namespace {

using Krothals::ResourceLoadError;
using Krothals::TableManager;
using servertest::Item;
using servertest::ServerTest;

class TableManagerTest : public ServerTest {};

TEST_F(TableManagerTest, LoadsEveryTableFromContentOnFirstUse) {
  engine::LogCapture log;
  TableManager& tables = TableManager::Instance();
  EXPECT_EQ(&tables, &TableManager::Instance());
  EXPECT_EQ(tables.UnitTable.Count(), 11);
  EXPECT_EQ(tables.PilotTable.Count(), 6);
  EXPECT_EQ(tables.RobotTable.Count(), 5);
  EXPECT_GT(tables.UpgradeTable.Count(), 0);
  EXPECT_GT(tables.TrophyLeagueTable.Count(), 0);
  EXPECT_GT(tables.KrothalPassTable.Count(), 0);
  EXPECT_GT(tables.ItemTable.Count(), 0);
  EXPECT_GT(tables.ShopTable.Count(), 0);
  EXPECT_GT(tables.QuestTable.Count(), 0);
  EXPECT_GT(tables.SkillLevelValueTable.Count(), 0);
  EXPECT_GT(tables.AINameTable.Count(), 0);
  EXPECT_EQ(tables.BoxInfoTable.Count(), 4);
  EXPECT_TRUE(log.Messages().empty());

  // Rows keep the stored order; the list and the enumeration are the same rows.
  std::vector<int32_t> ids;
  for (const UnitTable& row : tables.UnitTable) ids.push_back(row.Id);
  ASSERT_EQ(ids.size(), tables.UnitTable.GetList().size());
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 106);
  EXPECT_EQ(tables.UnitTable.GetList()[0].Id, 1);
}

TEST_F(TableManagerTest, FindGivesTheFirstStoredMatchAndGetDataTheKeyedRow) {
  SetTable<ItemTable>({{9, Item(9, 31, 101, "Second")}, {3, Item(3, 31, 101, "First")}, {1, Item(1, 1)}});
  // Stored order, not key order: key 9 comes first.
  const auto& items = TableManager::Instance().ItemTable;
  const ItemTable* skin = items.Find([](const ItemTable& row) { return row.SubType == 101; });
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->Prefab, "Second");
  EXPECT_EQ(items.Find([](const ItemTable& row) { return row.Type == 99; }), nullptr);

  ASSERT_NE(items.GetData(3), nullptr);
  EXPECT_EQ(items.GetData(3)->Prefab, "First");

  engine::LogCapture log;
  EXPECT_EQ(items.GetData(77), nullptr);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{"ItemTable No Data : 77"});
}

TEST_F(TableManagerTest, FindAllEvaluatesAgainOnEveryIteration) {
  const auto& road = TableManager::Instance().TrophyLeagueTable;
  int32_t totalTrophies = 150;
  auto reached = road.FindAll([&](const TrophyLeagueTable& row) { return row.Id == -1 && row.Trophy <= totalTrophies; });
  std::vector<int32_t> steps;
  for (const TrophyLeagueTable& row : reached) steps.push_back(row.Step);
  EXPECT_EQ(steps, (std::vector<int32_t>{1}));

  totalTrophies = 300;
  steps.clear();
  for (const TrophyLeagueTable& row : reached) steps.push_back(row.Step);
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3}));

  // The first row stops matching too: nothing of the earlier iteration is kept.
  totalTrophies = 0;
  EXPECT_EQ(reached.begin(), reached.end());
  EXPECT_TRUE(reached.ToList().empty());
}

TEST_F(TableManagerTest, MissingTableIsLoggedAndFailsTheFirstUse) {
  app.Resources().Add("Tables/QuestTable", nullptr);
  engine::LogCapture log;
  try {
    TableManager::Instance();
    FAIL() << "no failure";
  } catch (const ResourceLoadError& e) {
    EXPECT_STREQ(e.what(), "Tables/QuestTable Load Failed. textAsset is null");
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Resource Load Failed Tables/QuestTable"));
  // Every use fails the same way, never yields half-loaded tables.
  EXPECT_THROW(TableManager::Instance(), ResourceLoadError);
}

TEST_F(TableManagerTest, MissingTableInAFrameIsReportedAndTheFrameEnds) {
  struct TableReader : engine::Behaviour {
    void Start() override { TableManager::Instance(); }
  };
  app.Resources().Add("Tables/QuestTable", nullptr);
  app.CreateObject("Reader")->AddComponent<TableReader>();
  engine::LogCapture log;
  app.Step(enginetest::kFrame);
  const auto errors = log.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Tables/QuestTable Load Failed. textAsset is null"), std::string::npos) << errors[0];
}

TEST_F(TableManagerTest, UnreadableOrForeignTableIsLoggedAndFailsTheFirstUse) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  // A table of another row class: a valid stream, but its rows are not QuestTable rows.
  auto foreign = WriteTable<AINameTable>(std::vector<std::pair<int32_t, AINameTable>>{{1, {1, "Bot"}}});
  ASSERT_TRUE(foreign);
  const Case cases[] = {{"garbage", {0x00, 0x01, 0x02, 0x03}}, {"empty", {}}, {"another row class", foreign.Value()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TableManager::Unload();
    SetBytes("Tables/QuestTable", c.Bytes);
    engine::LogCapture log;
    try {
      TableManager::Instance();
      ADD_FAILURE() << "no failure";
    } catch (const ResourceLoadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Tables/QuestTable Load Failed. ", 0), 0u) << e.what();
    }
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Resource Load Failed Tables/QuestTable");
  }
}

}  // namespace
