// Shared helpers over the tables and texts: ids, skins, skill texts, hit points, remaining time,
// bot units, language names and deep copies.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "client/server/UserData.h"
#include "client/server/Utilities.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {

namespace U = Krothals::Utilities;
using servertest::Item;
using servertest::ServerTest;
using servertest::SkillValues;
using servertest::Unit;

class UtilitiesTest : public ServerTest {};

TEST_F(UtilitiesTest, IdsAndItems) {
  EXPECT_EQ(U::GetUnitType(99), Krothals::UnitType::Pilot);
  EXPECT_EQ(U::GetUnitType(100), Krothals::UnitType::Robot);
  EXPECT_EQ(U::GetItemType(1), LobbyItemType::Gold);
  EXPECT_EQ(U::GetItemType(301), LobbyItemType::Box);
  EXPECT_EQ(U::GetItemSubType(301), 1);
  engine::LogCapture log;
  EXPECT_EQ(U::GetItemType(123456), LobbyItemType::Unknown);
  EXPECT_EQ(U::GetItemSubType(123456), 0);
  EXPECT_TRUE(log.Messages().empty());
}

TEST_F(UtilitiesTest, SkinModelNames) {
  SetTable<UnitTable>({{101, Unit(101, "Sharpshooter", 500)}, {102, Unit(102, "Cannoneer", 600)}});
  SetTable<ItemTable>({{500, Item(500, 31, 101, "Sharpshooter")},
                       {501, Item(501, 31, 101, "Sharpshooter_1")},
                       {601, Item(601, 31, 102, "Cannoneer_1")}});
  EXPECT_EQ(U::GetDefaultSkin(102), 600);
  EXPECT_EQ(U::GetUnitNameWithSkin("Sharpshooter", 501), "Sharpshooter_1");
  // Another unit's skin, or none: the unit's default skin.
  EXPECT_EQ(U::GetUnitNameWithSkin("Sharpshooter", 601), "Sharpshooter");
  EXPECT_EQ(U::GetUnitNameWithSkin("Sharpshooter", 0), "Sharpshooter");

  engine::LogCapture log;
  EXPECT_EQ(U::GetDefaultSkin(7), 0);
  EXPECT_EQ(U::GetUnitNameWithSkin("Cannoneer", 0), "");  // its default skin has no row
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"UnitTable No Data : 7", "ItemTable No Data : 600"}));
}

TEST_F(UtilitiesTest, RobotHitPointsByLevel) {
  struct Case {
    int32_t Hp;
    float Growth;
    int32_t Level;
    int32_t Expected;
  };
  const Case cases[] = {
      {1000, 0.1f, 1, 1000}, {1000, 0.1f, 0, 1000}, {1000, 0.1f, 2, 1100}, {1000, 0.1f, 3, 1210},
      // Halves go to the even neighbour: 4.5 -> 4, 7.5 -> 8, 1.5 -> 2, 2.25 -> 2.
      {3, 0.5f, 2, 4}, {5, 0.5f, 2, 8}, {1, 0.5f, 2, 2}, {1, 0.5f, 3, 2},
      {2800, 0.1f, 15, 10633},
      // One single-precision multiplication per level: 1028 * 1.15f^7 is exactly 2734.5 in floats
      // (2734 by halves to even), where the exact product 2734.5004 would round to 2735.
      {1028, 0.15f, 8, 2734},
  };
  for (const Case& c : cases) {
    RobotTable row;
    row.HP = c.Hp;
    row.HP_Lv = c.Growth;
    EXPECT_EQ(U::GetRobotHP(row, c.Level), c.Expected) << c.Hp << " x " << c.Growth << " at " << c.Level;
  }
}

TEST_F(UtilitiesTest, SkillStrings) {
  SetTable<SkillLevelValueTable>({{1, SkillValues(501, 3, std::vector<float>{0.25f, 40})},
                                  {2, SkillValues(501, 4, std::vector<float>{0.3f, 40})},
                                  {3, SkillValues(501, 5, std::nullopt)},
                                  {4, SkillValues(502, 3, std::vector<float>{0.7f})}});
  struct Case {
    const char* Text;
    int32_t Level;
    bool LevelUp;
    const char* Expected;
  };
  const Case cases[] = {
      {"<10/2>", 3, false, "<color=#FFDF34>14</color>"},
      {"<10/2>", 3, true, "<color=#FFDF34>14</color><color=#00FF00>+2</color>"},
      {"<0.5/0>", 3, true, "<color=#FFDF34>0.5</color>"},
      {"Hit <1.5/0.25> and <1.5/0.25>.", 2, false, "Hit <color=#FFDF34>1.75</color> and <color=#FFDF34>1.75</color>."},
      {"<skill_percent,501,1>%", 3, false, "<color=#FFDF34>25.00</color>%"},
      {"<skill_percent,501,1>%", 3, true, "<color=#FFDF34>25.00</color><color=#00FF00>+5.00</color>%"},
      {"<skill,501,2>", 3, true, "<color=#FFDF34>40</color>"},  // no increase: no green part
      {"<skill,502,1>", 3, false, "<color=#FFDF34>0.7</color>"},
      // A fraction where a whole number belongs stays as written.
      {"<skill,501.5,1> <skill_percent,501,1.0>", 3, false, "<skill,501.5,1> <skill_percent,501,1.0>"},
      {"<1.5.5/2> <a/2> 기본", 3, false, "<1.5.5/2> <a/2> 기본"},
  };
  engine::LogCapture log;
  for (const Case& c : cases) EXPECT_EQ(U::GetCalculatedSkillString(c.Text, c.Level, c.LevelUp), c.Expected) << c.Text;
  EXPECT_TRUE(log.Messages().empty());

  // Missing values show 0 (0.00 for percentages) and log which value was missing.
  EXPECT_EQ(U::GetCalculatedSkillString("<skill,999,1>/<skill_percent,999,1>", 1, false),
            "<color=#FFDF34>0</color>/<color=#FFDF34>0.00</color>");
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 2u);
}

TEST_F(UtilitiesTest, SkillLevelValueChecksTheNumberAgainstTheValues) {
  SetTable<SkillLevelValueTable>({{1, SkillValues(7, 1, std::vector<float>{1, 2, 3})},
                                  {2, SkillValues(7, 2, std::nullopt)},
                                  {3, SkillValues(7, 3, std::vector<float>{})}});
  EXPECT_EQ(U::GetSkillLevelValue(7, 1, 1), 1.0f);
  EXPECT_EQ(U::GetSkillLevelValue(7, 3, 1), 3.0f);
  struct Case {
    int32_t Number, Level;
  };
  for (const Case c : {Case{0, 1}, Case{-1, 1}, Case{4, 1}, Case{1, 2}, Case{1, 3}, Case{1, 9}}) {
    engine::LogCapture log;
    EXPECT_EQ(U::GetSkillLevelValue(7, c.Number, c.Level), 0.0f);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"해당 값에 해당하는 테이블이 없습니다. 값 정보 => EventId : 7 Number : " +
                                       std::to_string(c.Number) + " Level : " + std::to_string(c.Level)});
  }
}

TEST_F(UtilitiesTest, RemainingTime) {
  using namespace std::chrono;
  const system_clock::time_point now = sys_days{2026y / 12 / 26} + 9h;
  auto colour = [](int n) { return "<color=#FAF815>" + std::to_string(n) + "</color>"; };
  struct Case {
    seconds Span;
    std::string Expected;
  };
  const Case cases[] = {
      {days{1} + hours{3} + minutes{20}, colour(1) + "d " + colour(3) + "h"},
      {days{3} + hours{23} + minutes{59}, colour(3) + "d " + colour(23) + "h"},
      {hours{5} + minutes{7} + seconds{9}, colour(5) + "h " + colour(7) + "m"},
      {minutes{2} + seconds{5}, colour(2) + "m " + colour(5) + "s"},
      {seconds{59}, colour(59) + "s"},
      {seconds{0}, colour(0) + "s"},
      {-(days{2} + seconds{5}), colour(-5) + "s"},
  };
  for (const Case& c : cases) EXPECT_EQ(U::GetRemainingTime(now, now + c.Span), c.Expected) << c.Span.count();
  // A fraction of a second is cut.
  EXPECT_EQ(U::GetRemainingTime(now, now + milliseconds{59999}), colour(59) + "s");

  // Server date-times over all their years, beyond what the system clock holds (1678 to 2261).
  using Krothals::DateTime;
  const DateTime serverNow = DateTime::FromSystemClock(now);
  EXPECT_EQ(U::GetRemainingTime(serverNow, serverNow.Add(hours{5} + minutes{7})), colour(5) + "h " + colour(7) + "m");
  const DateTime far = *DateTime::FromCivil(2999, 12, 26, 12);
  const int64_t farDays = duration_cast<days>(far - serverNow).count();
  EXPECT_EQ(U::GetRemainingTime(serverNow, far), colour(static_cast<int>(farDays)) + "d " + colour(3) + "h");
  EXPECT_EQ(U::GetRemainingTime(serverNow, DateTime()), colour(0) + "s") << "the zero date-time has passed";
}

TEST_F(UtilitiesTest, RandomBotUnits) {
  struct RobotCase {
    int32_t Draw;
    Sim::RobotType Type;
  };
  for (const RobotCase c : {RobotCase{0, Sim::RobotType::Sharpshooter}, {25, Sim::RobotType::Sharpshooter},
                            {26, Sim::RobotType::Marine}, {50, Sim::RobotType::Marine},
                            {51, Sim::RobotType::Cannoneer}, {75, Sim::RobotType::Cannoneer},
                            {76, Sim::RobotType::Guardian}, {99, Sim::RobotType::Guardian}}) {
    EXPECT_EQ(U::RobotTypeOfDraw(c.Draw), c.Type) << c.Draw;
  }
  struct PilotCase {
    int32_t Draw;
    Sim::PilotType Type;
  };
  for (const PilotCase c : {PilotCase{20, Sim::PilotType::Vampire}, {21, Sim::PilotType::Medusa},
                            {40, Sim::PilotType::Medusa}, {41, Sim::PilotType::Frank}, {60, Sim::PilotType::Frank},
                            {61, Sim::PilotType::Werewolf}, {80, Sim::PilotType::Werewolf},
                            {81, Sim::PilotType::Succubus}, {99, Sim::PilotType::Succubus}}) {
    EXPECT_EQ(U::PilotTypeOfDraw(c.Draw), c.Type) << c.Draw;
  }
  engine::Random::Shared().Script({25, 26, 20, 21});
  EXPECT_EQ(U::GetRandomRobotType(), Sim::RobotType::Sharpshooter);
  EXPECT_EQ(U::GetRandomRobotType(), Sim::RobotType::Marine);
  EXPECT_EQ(U::GetRandomPilotType(), Sim::PilotType::Vampire);
  EXPECT_EQ(U::GetRandomPilotType(), Sim::PilotType::Medusa);
  // Unscripted draws stay in range: Speedster (no script) is never drawn.
  for (int i = 0; i < 200; ++i) EXPECT_NE(U::GetRandomRobotType(), Sim::RobotType::Speedster);
}

TEST(UtilitiesLanguageTest, LanguageNamesInTheirOwnScript) {
  EXPECT_EQ(U::GetLocalLanguageString(engine::SystemLanguage::English), "English");
  EXPECT_EQ(U::GetLocalLanguageString(engine::SystemLanguage::Korean), "한국어");
  EXPECT_EQ(U::GetLocalLanguageString(engine::SystemLanguage::ChineseSimplified), "简体中文");
  EXPECT_EQ(U::GetLocalLanguageString(engine::SystemLanguage::ChineseTraditional), "繁體中文");
  EXPECT_EQ(U::GetLocalLanguageString(engine::SystemLanguage::French), "French");
}

TEST(UtilitiesDeepCopyTest, RoundTripOfRecordsAndLists) {
  const std::vector<SkillLevelValueTable> values{servertest::SkillValues(1, 2, std::vector<float>{0.5f, -2.25f}),
                                                 servertest::SkillValues(1, 3, std::nullopt),
                                                 servertest::SkillValues(4, 5, std::vector<float>{})};
  EXPECT_EQ(U::DeepCopy(values), values);
  UnitTable unit = servertest::Unit(3, "Bomber", 9);
  unit.Locale = "UnitName_Bomber";
  unit.IsKPass = true;
  unit.Thumbnail = "";
  EXPECT_EQ(U::DeepCopy(unit), unit);
  EXPECT_TRUE(U::DeepCopy(std::vector<UnitTable>{}).empty());
}

// Helpers that read the account state.
class UtilitiesAccountTest : public ServerTest {
 protected:
  UtilitiesAccountTest() { Forget(); }
  ~UtilitiesAccountTest() override { Forget(); }
  static void Forget() {
    Krothals::UserData::UnitDatas.clear();
    Krothals::UserData::HighestTrophy = 0;
    Krothals::UserData::TrophyRewardStep = 0;
    Krothals::UserData::Season = 0;
  }
  static TrophyLeagueTable Road(int32_t id, int32_t step, int32_t trophy) {
    TrophyLeagueTable row;
    row.Id = id;
    row.Step = step;
    row.Trophy = trophy;
    return row;
  }
};

TEST_F(UtilitiesAccountTest, RankClassByBestTotal) {
  using Sim::RankClass;
  const std::pair<int32_t, RankClass> cases[] = {{0, RankClass::Rookie},     {200, RankClass::Rookie},
                                                 {201, RankClass::Beginner}, {600, RankClass::Beginner},
                                                 {601, RankClass::Senior}};
  for (const auto& [best, rankClass] : cases) {
    Krothals::UserData::HighestTrophy = best;
    EXPECT_EQ(U::GetRankClass(), rankClass) << best;
  }
}

TEST_F(UtilitiesAccountTest, ClaimableTrophyRewardsOfTheAccountAndOfAUnit) {
  SetTable<TrophyLeagueTable>(
      {{1, Road(-1, 1, 100)}, {2, Road(-1, 2, 200)}, {3, Road(101, 1, 50)}, {4, Road(101, 2, 100)}});
  using Krothals::UserData;
  Krothals::UnitData& unit = UserData::UnitDatas.emplace_back(101);
  struct Case {
    int32_t Road;
    int32_t Best;
    int32_t Claimed;
    bool Claimable;
  };
  const Case cases[] = {
      {-1, 150, 0, true},  {-1, 150, 1, false}, {-1, 99, 0, false}, {-1, 200, 1, true},
      {101, 60, 0, true},  {101, 60, 1, false}, {101, 500, 2, false},
      {0, 500, 0, false},  // no road has id 0
      {102, 500, 0, false},  // not owned
  };
  for (const Case& c : cases) {
    UserData::HighestTrophy = c.Road <= 0 ? c.Best : 0;
    UserData::TrophyRewardStep = c.Road <= 0 ? c.Claimed : 0;
    unit.HighestTrophy = c.Road > 0 ? c.Best : 0;
    unit.TrophyRewardStep = c.Road > 0 ? c.Claimed : 0;
    EXPECT_EQ(U::HasCanReceiveTrophyReward(c.Road), c.Claimable) << c.Road << " " << c.Best << " " << c.Claimed;
  }
}

TEST_F(UtilitiesAccountTest, PlayRecordAndTheCurrentSeasonsPass) {
  using Krothals::UserData;
  auto step = [](int32_t season, int32_t number) {
    KrothalPassTable row;
    row.Season = season;
    row.Step = number;
    return row;
  };
  SetTable<KrothalPassTable>({{1, step(2, 1)}, {2, step(1, 1)}, {3, step(2, 2)}, {4, step(1, 2)}});

  EXPECT_FALSE(U::HasPlayRecord());
  UserData::UnitDatas.emplace_back(1);
  UserData::UnitDatas.emplace_back(101);
  EXPECT_FALSE(U::HasPlayRecord());
  UserData::UnitDatas.back().PlayCount = 1;
  EXPECT_TRUE(U::HasPlayRecord());

  UserData::Season = 2;
  const std::vector<KrothalPassTable> rows = U::GetCurrentSeasonKPassTable();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], step(2, 1));
  EXPECT_EQ(rows[1], step(2, 2));
  UserData::Season = 0;
  EXPECT_TRUE(U::GetCurrentSeasonKPassTable().empty());
}

TEST_F(UtilitiesAccountTest, DeepCopyOfOwnedUnits) {
  std::vector<Krothals::UnitData> units{Krothals::UnitData(101), Krothals::UnitData(Sim::PilotType::Frank, 3, 40)};
  units[0].Point = 7;
  units[0].KillCount = 12;
  units[1].Id = 0;  // the kind survives even where the id does not tell it
  units[1].UnitType = Krothals::UnitType::Robot;
  const std::vector<Krothals::UnitData> copy = U::DeepCopy(units);
  EXPECT_EQ(copy, units);
  EXPECT_EQ(U::DeepCopy(units[0]), units[0]);
}

}  // namespace
