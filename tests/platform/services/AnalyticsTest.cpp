#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/services/Analytics.h"

using engine::LogCapture;
using engine::LogLevel;
using services::Analytics;
using services::AnalyticsEvent;

TEST(AnalyticsTest, RecordsEveryEventAndLogsItAtInfo) {
  Analytics analytics;
  LogCapture capture;
  analytics.LogEvent("game_start");
  analytics.LogEvent("room_player_count", "count", 7);
  analytics.LogEvent("big", "n", int64_t{-9000000000});
  analytics.LogEvent("ratio", "value", 0.5);
  analytics.LogEvent("ingame_rank", Analytics::ParameterItemId, "medusa_sharpshooter_3");
  analytics.LogTutorialBegin();
  analytics.LogTutorialComplete();

  EXPECT_EQ(analytics.Events(),
            (std::vector<AnalyticsEvent>{
                {"game_start", "", {}},
                {"room_player_count", "count", int64_t{7}},
                {"big", "n", int64_t{-9000000000}},
                {"ratio", "value", 0.5},
                {"ingame_rank", "item_id", std::string("medusa_sharpshooter_3")},
                {"tutorial_begin", "", {}},
                {"tutorial_complete", "", {}},
            }));
  EXPECT_EQ(capture.Texts(LogLevel::Info),
            (std::vector<std::string>{
                "analytics: game_start",
                "analytics: room_player_count count=7",
                "analytics: big n=-9000000000",
                "analytics: ratio value=0.5",
                "analytics: ingame_rank item_id=medusa_sharpshooter_3",
                "analytics: tutorial_begin",
                "analytics: tutorial_complete",
            }));
  analytics.ClearEvents();
  EXPECT_TRUE(analytics.Events().empty());
}

TEST(AnalyticsTest, NamesAreRecordedAsGiven) {
  // Cutting and lower-casing belong to the caller; the service sends what it is handed.
  Analytics analytics;
  LogCapture capture;
  analytics.LogEvent("Try_Guest_Login");
  EXPECT_EQ(analytics.Events().at(0).Name, "Try_Guest_Login");
}

TEST(AnalyticsTest, UserIdAndDependencyCheck) {
  Analytics analytics;
  LogCapture capture;
  analytics.SetUserId("TAG123");
  EXPECT_EQ(analytics.UserId(), "TAG123");
  EXPECT_TRUE(analytics.Events().empty());
  std::vector<Analytics::DependencyStatus> reports;
  analytics.CheckDependencies(
      [&](Analytics::DependencyStatus status) { reports.push_back(status); });
  EXPECT_EQ(reports,
            std::vector<Analytics::DependencyStatus>{Analytics::DependencyStatus::Available});
}

TEST(AnalyticsTest, InstanceCanBeRoutedToATestObjectAndBack) {
  Analytics& processWide = Analytics::Instance();
  Analytics local;
  Analytics::SetInstance(&local);
  LogCapture capture;
  Analytics::Instance().LogEvent("match_start");
  Analytics::SetInstance(nullptr);
  EXPECT_EQ(local.Events().size(), 1u);
  EXPECT_EQ(&Analytics::Instance(), &processWide);
}
