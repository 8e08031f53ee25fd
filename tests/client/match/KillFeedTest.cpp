// The kill feed on its own: five pooled rows, the sixth kill taking down the oldest row at once
// (its old fades and lifetime gone with it), and a row's fades and its real-time lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/KillLog.h"
#include "client/match/KillLogItem.h"
#include "client/match/SocialResources.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;

namespace {

// Frames of 1/20 s: exact sums of them stay close enough for the 0.1 s steps of the fades.
constexpr double kStep = 0.05;

class KillFeedTest : public ::testing::Test {
 protected:
  KillFeedTest() {
    AddSystemTemplates(app.Resources());
    AddSocialResources(app.Resources());
    engine::GameObject* canvas = app.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    log = KillLog::Build(*canvas);
  }
  void Seconds(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5); i < n; ++i) app.Step(kStep);
  }
  void Kill(const std::string& killer, const std::string& victim) {
    log->Add({"Sprites/Icon/NPC", std::nullopt, killer}, {"Sprites/UnitIcon/Marine", "Sprites/UnitIcon/Frank", victim});
  }
  std::vector<std::string> Killers() const {
    std::vector<std::string> names;
    for (KillLogItem* row : log->Logs()) names.push_back(row->LeftText->Value);
    return names;
  }
  static float Alpha(const KillLogItem* row) { return row->CanvasGroup->Alpha; }

  engine::App app{enginetest::ManualConfig()};
  KillLog* log = nullptr;
};

TEST_F(KillFeedTest, FiveInactiveRowsWaitUnderTheListAndASideWithoutASecondIconHidesItsGroup) {
  engine::GameObject& list = log->GetGameObject();
  ASSERT_EQ(list.ChildCount(), KillLog::kRowCount);
  for (int i = 0; i < list.ChildCount(); ++i) EXPECT_FALSE(list.Child(i)->ActiveSelf());
  EXPECT_EQ(&log->OriginalItem->GetGameObject(), list.Child(0));

  Kill("NPC", "Tester");
  ASSERT_EQ(log->Logs().size(), 1u);
  KillLogItem* row = log->Logs()[0];
  EXPECT_EQ(row, log->OriginalItem.Get());  // the authored row is handed out first
  EXPECT_TRUE(row->GetGameObject().ActiveSelf());
  EXPECT_EQ(Alpha(row), 0);
  EXPECT_FALSE(row->LeftIcon2Group->ActiveSelf());
  EXPECT_TRUE(row->RightIcon2Group->ActiveSelf());
  EXPECT_EQ(row->RightIcon2->Sprite->Path(), "Sprites/UnitIcon/Frank");
  EXPECT_EQ(row->RightText->Value, "Tester");
}

TEST_F(KillFeedTest, TheSixthKillTakesDownTheOldestRowAtOnceAndThatRowStartsAFullNewLife) {
  for (const char* killer : {"a", "b", "c", "d", "e"}) {
    Kill(killer, "v");
    Seconds(0.2);
  }
  ASSERT_EQ(Killers(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  KillLogItem* oldest = log->Logs()[0];
  Kill("f", "v");  // at 1.0 s
  EXPECT_EQ(Killers(), (std::vector<std::string>{"b", "c", "d", "e", "f"}));
  EXPECT_EQ(log->Logs().back(), oldest);
  EXPECT_EQ(Alpha(oldest), 0);
  // The rows stand oldest at the top: the reused one moved to the bottom.
  for (size_t i = 0; i < log->Logs().size(); ++i)
    EXPECT_EQ(log->Logs()[i]->GetComponent<ui::RectTransform>()->AnchoredPosition.Y, -KillLog::kRowSpacing * static_cast<float>(i));

  // At 2.4 s the first showing would be fading out, and at 2.7 s it would be gone; the new one
  // is fully shown until its own fade begins at 3.0 s.
  Seconds(1.4);
  EXPECT_FLOAT_EQ(Alpha(oldest), 1);
  EXPECT_GT(Alpha(log->Logs()[0]), 0);
  EXPECT_LT(Alpha(log->Logs()[0]), 1);  // "b" (made at 0.2 s) is fading
  Seconds(0.55);  // 2.95 s: "b" has gone
  EXPECT_EQ(Killers(), (std::vector<std::string>{"c", "d", "e", "f"}));
  EXPECT_EQ(log->Logs()[0]->GetComponent<ui::RectTransform>()->AnchoredPosition.Y, 0);  // moved up
  EXPECT_FLOAT_EQ(Alpha(oldest), 1);
  Seconds(1.0);
  EXPECT_TRUE(log->Logs().empty());
  EXPECT_FALSE(oldest->GetGameObject().ActiveSelf());
}

TEST_F(KillFeedTest, ARowFadesInThenOutAndGoesBackAfterItsRealLifetime) {
  Kill("a", "v");
  KillLogItem* row = log->Logs()[0];
  Seconds(0.2);
  EXPECT_FLOAT_EQ(Alpha(row), 1);
  Seconds(2.1);  // 2.3 s: fading out
  EXPECT_GT(Alpha(row), 0);
  EXPECT_LT(Alpha(row), 1);
  Seconds(0.3);  // 2.6 s
  EXPECT_FLOAT_EQ(Alpha(row), 0);
  EXPECT_EQ(log->Logs().size(), 1u);
  Seconds(0.15);  // 2.75 s
  EXPECT_TRUE(log->Logs().empty());
  EXPECT_FALSE(row->GetGameObject().ActiveSelf());
}

TEST_F(KillFeedTest, RowsGoBackOnRealTimeEvenWhileTheGameTimeStandsStill) {
  app.Time().SetTimeScale(0);
  Kill("a", "v");
  KillLogItem* row = log->Logs()[0];
  Seconds(2.6);
  EXPECT_EQ(log->Logs().size(), 1u);
  EXPECT_EQ(Alpha(row), 0);  // the fades run on game time
  Seconds(0.15);
  EXPECT_TRUE(log->Logs().empty());
  // A row taken again after time runs on fades in from the start.
  app.Time().SetTimeScale(1);
  Kill("b", "v");
  Seconds(0.2);
  EXPECT_FLOAT_EQ(Alpha(log->Logs()[0]), 1);
}

}  // namespace
