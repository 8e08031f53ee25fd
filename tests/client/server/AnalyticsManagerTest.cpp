// Analytics events: names cut and lower-cased, the typed events' values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "client/server/AnalyticsManager.h"
#include "client/shell/SystemTemplates.h"
#include "platform/services/Analytics.h"

namespace {

using Krothals::AnalyticsManager;
using services::Analytics;
using services::AnalyticsEvent;

class AnalyticsManagerTest : public servertest::ServerTest {
 protected:
  AnalyticsManagerTest() {
    Krothals::AddSystemTemplates(app.Resources());
    Analytics::SetInstance(&analytics);
  }
  ~AnalyticsManagerTest() override { Analytics::SetInstance(nullptr); }

  AnalyticsEvent Last() const { return analytics.Events().back(); }

  Analytics analytics;
};

TEST_F(AnalyticsManagerTest, ParameterlessNamesAreCutTo35ThenLowerCased) {
  AnalyticsManager* manager = AnalyticsManager::Instance();
  ASSERT_NE(manager, nullptr);
  struct Case {
    std::string Name;
    std::string Sent;
  };
  const std::string name35 = "Tutorial_Robot_Select_Sharpshooter1";  // 35 characters
  const Case cases[] = {
      {"Match_Start", "match_start"},
      {name35, "tutorial_robot_select_sharpshooter1"},
      {name35 + "X", "tutorial_robot_select_sharpshooter1"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "abcdefghijklmnopqrstuvwxyzabcdefghi"},  // 40 characters
      // Characters, not bytes: a multi-byte character is kept whole or dropped whole.
      {std::string(34, 'a') + "한국", std::string(34, 'a') + "한"},
  };
  for (const Case& c : cases) {
    manager->LogEvent(c.Name);
    EXPECT_EQ(Last(), (AnalyticsEvent{c.Sent, "", {}})) << c.Name;
  }
}

TEST_F(AnalyticsManagerTest, ParameterEventsAreLowerCasedNeverCut) {
  AnalyticsManager& manager = *AnalyticsManager::Instance();
  const std::string longName = "Room_Player_Count_" + std::string(30, 'X');
  manager.LogEvent(longName, "Count", 7);
  EXPECT_EQ(Last(), (AnalyticsEvent{"room_player_count_" + std::string(30, 'x'), "count", int64_t{7}}));
  manager.LogEvent("Earn", "Item", "ShopItem3");
  EXPECT_EQ(Last(), (AnalyticsEvent{"earn", "item", std::string("shopitem3")}));
}

TEST_F(AnalyticsManagerTest, TypedEvents) {
  AnalyticsManager& manager = *AnalyticsManager::Instance();
  const std::string item(Analytics::ParameterItemId);
  struct Case {
    std::function<void()> Send;
    AnalyticsEvent Sent;
  };
  const std::vector<Case> cases = {
      {[&] { manager.LogEvent_Login(); }, {"login", "", {}}},
      {[&] { manager.LogEvent_EarnUnit("Medusa"); }, {"earn_unit", "character", std::string("medusa")}},
      {[&] { manager.LogEvent_TrophyReward("Total", 300); }, {"trophy_reward", item, std::string("total_300")}},
      {[&] { manager.LogEvent_LevelUp("Guardian", 4); }, {"level_up", item, std::string("guardian_4")}},
      {[&] { manager.LogEvent_EarnVirtualCurrency("gold", 0); }, {"earn_virtual_currency", item, std::string("gold")}},
      {[&] { manager.LogEvent_EarnVirtualCurrency("gold", 500); },
       {"earn_virtual_currency", item, std::string("gold_500")}},
      {[&] { manager.LogEvent_IngameRank(Sim::PilotType::Medusa, Sim::RobotType::Sharpshooter, 3); },
       {"ingame_rank", item, std::string("medusa_sharpshooter_3")}},
  };
  for (const Case& c : cases) {
    c.Send();
    EXPECT_EQ(Last(), c.Sent) << c.Sent.Name;
  }
  EXPECT_EQ(analytics.Events().size(), cases.size());
}

}  // namespace
