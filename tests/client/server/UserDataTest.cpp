// The account state: currencies and their events, units, pieces, items and boxes, trophies and
// league, mails, server time, the season pass and the appliers of the server's answers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ServerTestSupport.h"
#include "client/server/Constants.h"
#include "client/server/UserData.h"
#include "client/server/Utilities.h"
#include "client/shell/SystemTemplates.h"
#include "platform/engine/Log.h"
#include "platform/services/Analytics.h"

namespace {

using Krothals::DateTime;
using Krothals::Grade;
using Krothals::IngameResultData;
using Krothals::KPassQuestData;
using Krothals::UnitData;
using Krothals::UnitType;
using Krothals::UserData;
using services::Analytics;
using services::AnalyticsEvent;
namespace JS = Krothals::JsonStructs;

TrophyLeagueTable Road(int32_t id, int32_t step, int32_t league, int32_t trophy) {
  TrophyLeagueTable row;
  row.Id = id;
  row.Step = step;
  row.League = league;
  row.Trophy = trophy;
  return row;
}

UnitTable UnitOfLeague(int32_t id, int32_t league) {
  UnitTable row = servertest::Unit(id, "Unit" + std::to_string(id), 0);
  row.League = league;
  return row;
}

// Everything UserData holds, back to its initial values, without loading the tables.
void ForgetAccount() {
  UserData::OnGoldUsed.Clear();
  UserData::OnDiamondUsed.Clear();
  UserData::OnPointChanged.Clear();
  UserData::OnBoxReceived.Clear();
  UserData::Reset();
  UserData::LeagueChanged = false;
  UserData::SelectedPilotIndex = 0;
  UserData::SelectedRobotIndex = 0;
  UserData::PlayToken.reset();
  UserData::SessionRobotRewardTrophies.reset();
  UserData::SessionPilotRewardTrophies.reset();
  UserData::UpdatedQuestList.clear();
  UserData::Mails.clear();
  UserData::ServerTimeOffset = {};
  UserData::Season = 0;
  UserData::SeasonEndTime = {};
  UserData::KPassPremiumActivated = false;
  UserData::KPassLevel = 0;
  UserData::KPassPoint = 0;
  UserData::KPassPremiumRewardStep = 0;
  UserData::KPassFreeRewardStep = 0;
  UserData::DailyQuestRefreshTime = {};
  UserData::SeasonQuestRefreshTime = {};
  UserData::QuestData.clear();
  servertest::ForgetClientState();
}

class UserDataTest : public servertest::ServerTest {
 protected:
  UserDataTest() {
    Krothals::AddSystemTemplates(app.Resources());
    Analytics::SetInstance(&analytics);
    ForgetAccount();
  }
  ~UserDataTest() override {
    ForgetAccount();
    Analytics::SetInstance(nullptr);
  }

  // An owned unit as the login gives it.
  static UnitData& Own(int32_t unitId, int32_t trophy = 0) {
    UnitData& unit = UserData::UnitDatas.emplace_back(unitId);
    unit.Trophy = trophy;
    return unit;
  }

  engine::ManualClock& Clock() { return dynamic_cast<engine::ManualClock&>(app.Time().Clock()); }

  Analytics analytics;
};

// ---- Currencies ----

TEST_F(UserDataTest, CurrencyEventsRaiseOnDropsOnlyWithTheNewTotalBeforeItIsStored) {
  struct Currency {
    const char* Name;
    UserData::CurrencyChanged& Used;
    UserData::CurrencyChanged& Other;
    int32_t (*Get)();
    void (*Set)(int32_t);
    bool (*Use)(int32_t);
    void (*Add)(int32_t);
    bool (*Has)(int32_t);
  };
  const Currency currencies[] = {
      {"gold", UserData::OnGoldUsed, UserData::OnDiamondUsed, UserData::Gold, UserData::SetGold, UserData::UseGold,
       UserData::AddGold, UserData::HasGold},
      {"diamond", UserData::OnDiamondUsed, UserData::OnGoldUsed, UserData::Diamond, UserData::SetDiamond,
       UserData::UseDiamond, UserData::AddDiamond, UserData::HasDiamond},
  };
  for (const Currency& c : currencies) {
    SCOPED_TRACE(c.Name);
    std::vector<std::pair<int32_t, int32_t>> raised;  // (amount, total while raised)
    const auto sub = c.Used.Add([&](int32_t amount) { raised.emplace_back(amount, c.Get()); });
    const auto other = c.Other.Add([&](int32_t) { ADD_FAILURE() << "the other currency's event"; });

    c.Set(100);
    c.Set(40);
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, int32_t>>{{40, 100}}));
    c.Set(100 - 60);  // same value: no drop
    c.Add(60);        // a rise
    EXPECT_EQ(c.Get(), 100);
    EXPECT_EQ(raised.size(), 1u);

    c.Set(40);
    raised.clear();
    EXPECT_FALSE(c.Has(50));
    EXPECT_FALSE(c.Use(50));
    EXPECT_EQ(c.Get(), 40);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(c.Has(40));
    EXPECT_TRUE(c.Use(40));
    EXPECT_EQ(c.Get(), 0);
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, int32_t>>{{0, 40}}));

    c.Used.Remove(sub);
    c.Other.Remove(other);
  }
}

// ---- Units, pieces, skins ----

TEST_F(UserDataTest, UnitDataFromIdFromTypesAndPiecesForTheNextLevel) {
  const UnitData robot(101);
  EXPECT_EQ(robot.UnitType, UnitType::Robot);
  EXPECT_EQ(robot.PrefabName, "Sharpshooter");
  EXPECT_EQ(robot.Lv, 1);
  EXPECT_EQ(robot.SelectedSkinId, 311010);
  EXPECT_EQ(robot.GetMaxPoint(), 5);  // PiecesRobot of level 2

  const UnitData pilot(Sim::PilotType::Frank, 4, 120);
  EXPECT_EQ(pilot.UnitType, UnitType::Pilot);
  EXPECT_EQ(pilot.Id, 2);
  EXPECT_EQ(pilot.PrefabName, "Frank");
  EXPECT_EQ(pilot.Lv, 4);
  EXPECT_EQ(pilot.Trophy, 120);
  EXPECT_EQ(pilot.SelectedSkinId, 0);
  EXPECT_EQ(pilot.GetMaxPoint(), 100);  // PiecesPilot of level 5
  const UnitData sniper(Sim::RobotType::Sniper, 2, 0);
  EXPECT_EQ(sniper.Id, 106);
  EXPECT_EQ(sniper.UnitType, UnitType::Robot);

  UnitData top = pilot;
  top.Lv = Krothals::Constants::UnitMaxLevel;
  EXPECT_EQ(top.GetMaxPoint(), 1500);
  top.Lv = 14;
  EXPECT_EQ(top.GetMaxPoint(), 1050);
}

TEST_F(UserDataTest, MaxPointWithoutAnUpgradeRowIsTheMaximumAndLogged) {
  UpgradeTable two;
  two.Lv = 2;
  two.PiecesPilot = 7;
  SetTable<UpgradeTable>({{2, two}});
  UnitData unit(1);
  EXPECT_EQ(unit.GetMaxPoint(), 7);
  unit.Lv = 5;
  engine::LogCapture log;
  EXPECT_EQ(unit.GetMaxPoint(), UnitData::MaxLevelPoint);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(UserDataTest, UpdatePointClampsAtZeroAndRaisesOnlyForOwnedUnits) {
  Own(101).Point = 10;
  int raised = 0;
  UserData::OnPointChanged.Add([&] {
    ++raised;
    EXPECT_EQ(UserData::GetUnitData(101)->Point, 15);  // raised after the change
  });
  UserData::UpdatePoint(101, 5);
  EXPECT_EQ(raised, 1);
  UserData::OnPointChanged.Clear();
  UserData::UpdatePoint(101, -40);
  EXPECT_EQ(UserData::GetUnitData(101)->Point, 0);

  UserData::OnPointChanged.Add([&] { ++raised; });
  engine::LogCapture log;
  UserData::UpdatePoint(102, 5);
  UserData::SelectUnitSkin(102, 311021);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(UserData::HasUnit(102));
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 2u);
}

TEST_F(UserDataTest, SelectionFallsBackToTheFirstOwnedUnitOfTheSameKind) {
  Own(101);
  Own(3);
  Own(2);
  UserData::SelectUnit(2);
  UserData::SelectUnit(101);
  EXPECT_EQ(UserData::SelectedPilotIndex, 2);
  EXPECT_EQ(UserData::SelectedRobotIndex, 101);
  EXPECT_EQ(UserData::GetSelectedUnit(UnitType::Pilot)->Id, 2);

  engine::LogCapture log;
  UserData::SelectUnit(5);  // not owned
  EXPECT_EQ(UserData::SelectedPilotIndex, 3);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning),
            std::vector<std::string>{"해당 유닛 아이디는 보유하고 있지 않습니다. 다른걸로 대체해서 선택됩니다."});
  UserData::SelectUnit(105);  // the only robot is kept
  EXPECT_EQ(UserData::SelectedRobotIndex, 101);

  std::vector<int32_t> pilots;
  for (UnitData* unit : UserData::PilotDatas()) pilots.push_back(unit->Id);
  EXPECT_EQ(pilots, (std::vector<int32_t>{3, 2}));
  ASSERT_EQ(UserData::RobotDatas().size(), 1u);
  EXPECT_EQ(UserData::RobotDatas().front(), UserData::GetUnitData(101));
}

TEST_F(UserDataTest, AddUnitCountsNewUnitsOfAKindAlreadyOwnedAndGivesTheDefaultSkin) {
  engine::KeyValueStore& prefs = app.Prefs();
  UserData::Items.insert_or_assign(311010, UserData::Item(5));
  UserData::AddUnit(101);
  EXPECT_FALSE(prefs.HasKey("NewRobotCount"));     // the first robot
  EXPECT_EQ(UserData::Items.at(311010).Count, 1);  // replaced
  UserData::AddUnit(102);
  UserData::AddUnit(103);
  UserData::AddUnit(103);  // owned already: nothing
  EXPECT_EQ(prefs.GetInt("NewRobotCount"), 2);
  UserData::AddUnit(1);
  EXPECT_FALSE(prefs.HasKey("NewPilotCount"));
  ASSERT_EQ(UserData::UnitDatas.size(), 4u);
  EXPECT_TRUE(UserData::HasSkin(311030));
  EXPECT_EQ(analytics.Events().size(), 4u);
  EXPECT_EQ(analytics.Events()[1], (AnalyticsEvent{"earn_unit", "character", std::string("cannoneer")}));

  engine::LogCapture log;
  UserData::AddUnit(150);  // no UnitTable row
  EXPECT_EQ(UserData::UnitDatas.size(), 4u);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

TEST_F(UserDataTest, LevelUpOfOwnedUnitsOnly) {
  Own(1);
  UserData::LevelUp(1);
  UserData::LevelUp(2);
  EXPECT_EQ(UserData::GetUnitData(1)->Lv, 2);
  EXPECT_EQ(analytics.Events(), (std::vector<AnalyticsEvent>{{"level_up", "item_id", std::string("medusa_2")}}));
}

TEST_F(UserDataTest, ReceiveItemAppliesEachTypeThenAnnouncesTheBox) {
  SetTable<UnitTable>(
      {{1, servertest::Unit(1, "Medusa", 310010)}, {101, servertest::Unit(101, "Sharpshooter", 311010)}});
  SetTable<ItemTable>({{1, servertest::Item(1, 1)},
                       {2, servertest::Item(2, 2)},
                       {21101, servertest::Item(21101, 21, 101)},
                       {22101, servertest::Item(22101, 22, 101)},
                       {22001, servertest::Item(22001, 22, 1)},
                       {22999, servertest::Item(22999, 22, 999)},
                       {311011, servertest::Item(311011, 31, 101)},
                       {41001, servertest::Item(41001, 41)}});
  UserData::SetGold(10);
  std::vector<std::pair<std::vector<JS::Item>, Grade>> boxes;
  UserData::OnBoxReceived.Add([&](const std::vector<JS::Item>& items, Grade grade) {
    EXPECT_EQ(UserData::Gold(), 110);  // applied before
    boxes.emplace_back(items, grade);
  });
  const std::vector<JS::Item> items{{1, 100},   {2, 7},      {21101, 3}, {22101, 4}, {22001, 9},
                                    {22999, 2}, {311011, 2}, {41001, 1}, {123456, 1}};
  engine::LogCapture log;
  UserData::ReceiveItem(items, 3);
  EXPECT_EQ(UserData::Diamond(), 7);
  ASSERT_TRUE(UserData::HasUnit(101));
  EXPECT_EQ(UserData::GetUnitData(101)->Point, 4);  // the unit came first, then its pieces
  EXPECT_EQ(UserData::UnitDatas.size(), 1u);
  EXPECT_EQ(UserData::Items.at(311011).Count, 1);
  EXPECT_FALSE(UserData::Items.contains(41001));
  EXPECT_EQ(boxes, (std::vector<std::pair<std::vector<JS::Item>, Grade>>{{items, Grade::Gold}}));
  // Pieces of a unit not owned (22001) and of one without a row (22999): warned and skipped.
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 2u);

  UserData::ReceiveItem({{1, 5}}, 0);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(UserData::Gold(), 115);
}

TEST_F(UserDataTest, SkinModelNames) {
  EXPECT_EQ(UserData::GetSelectedUnitNameWithSkin(UnitType::Robot), "");
  EXPECT_EQ(UserData::GetUnitNameWithSkin("Sharpshooter"), "Sharpshooter_0");
  Own(101).SelectedSkinId = 311011;
  Own(102).SelectedSkinId = 311011;  // a skin of another unit
  Own(1).SelectedSkinId = 999999;    // a skin without a row
  UserData::SelectUnit(101);
  UserData::SelectUnit(1);
  EXPECT_EQ(UserData::GetSelectedUnitNameWithSkin(UnitType::Robot), "Sharpshooter_1");
  EXPECT_EQ(UserData::GetUnitNameWithSkin("Sharpshooter"), "Sharpshooter_1");
  EXPECT_EQ(UserData::GetUnitNameWithSkin("Cannoneer"), "Cannoneer_0");

  engine::LogCapture log;
  EXPECT_EQ(UserData::GetSelectedUnitNameWithSkin(UnitType::Pilot), "Medusa");  // its default skin
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
}

// ---- Trophies and league ----

TEST_F(UserDataTest, LeagueRiseIsFlaggedOnlyFromARealLeagueToOneThatUnlocksAUnit) {
  // Account road: league 1 from 10, 2 from 100, 3 from 200; a unit road row that must not count.
  SetTable<TrophyLeagueTable>(
      {{1, Road(-1, 1, 1, 10)}, {2, Road(-1, 2, 2, 100)}, {3, Road(-1, 3, 3, 200)}, {4, Road(101, 1, 9, 50)}});
  SetTable<UnitTable>({{1, UnitOfLeague(1, 1)}, {2, UnitOfLeague(2, 2)}, {3, UnitOfLeague(3, 9)}});
  struct Case {
    int32_t From;
    int32_t To;
    bool Changed;
  };
  const Case cases[] = {
      {90, 130, true},    // league 1 to 2, which unlocks unit 2
      {0, 130, false},    // from a total of 0
      {5, 130, false},    // from below the first row: league 0
      {130, 90, false},   // a fall
      {90, 99, false},    // same league
      {130, 250, false},  // league 3 unlocks no unit
      {90, 60, false},    // the unit road row at 50 is not the account's
  };
  for (const Case& c : cases) {
    UserData::SetTrophy(c.From);
    UserData::LeagueChanged = false;
    UserData::HighestTrophy = 0;
    UserData::SetTrophy(c.To);
    EXPECT_EQ(UserData::LeagueChanged, c.Changed) << c.From << " -> " << c.To;
    EXPECT_EQ(UserData::HighestTrophy, c.To) << c.From << " -> " << c.To;
  }
  // The setter never clears the flag, and keeps the best total.
  UserData::SetTrophy(90);
  UserData::SetTrophy(130);
  UserData::SetTrophy(20);
  EXPECT_TRUE(UserData::LeagueChanged);
  EXPECT_EQ(UserData::HighestTrophy, 130);
}

TEST_F(UserDataTest, TrophyUpdatesClampAtZero) {
  UnitData& unit = Own(101, 5);
  unit.HighestTrophy = 5;
  UserData::SetTrophy(100);
  UserData::UpdateTrophy(unit, -8);
  EXPECT_EQ(unit.Trophy, 0);
  EXPECT_EQ(unit.HighestTrophy, 5);
  EXPECT_EQ(UserData::Trophy(), 92);
  UserData::UpdateTrophy(unit, 12);
  EXPECT_EQ(unit.HighestTrophy, 12);
  EXPECT_EQ(UserData::Trophy(), 104);
  UserData::UpdateTrophy(-500);
  EXPECT_EQ(UserData::Trophy(), 0);
  EXPECT_EQ(UserData::HighestTrophy, 104);
}

TEST_F(UserDataTest, SessionRewardTrophiesByRank) {
  std::vector<int32_t> twenty;
  for (int32_t i = 0; i < 20; ++i) twenty.push_back(100 - i);
  UserData::SessionRobotRewardTrophies = twenty;
  UserData::SessionPilotRewardTrophies = std::vector<int32_t>{};
  struct Case {
    int32_t Rank;
    int32_t Robot;
  };
  for (const Case& c : {Case{1, 100}, Case{3, 98}, Case{20, 81}, Case{30, 81}, Case{0, 100}, Case{-5, 100}}) {
    EXPECT_EQ(UserData::GetRobotSessionRewardTrophy(c.Rank), c.Robot) << c.Rank;
    EXPECT_EQ(UserData::GetPilotSessionRewardTrophy(c.Rank), 0) << c.Rank;  // empty array
  }
  UserData::IsExcerciseGame = true;
  EXPECT_EQ(UserData::GetRobotSessionRewardTrophy(30), 0);
  UserData::IsExcerciseGame = false;
  UserData::SessionRobotRewardTrophies.reset();
  EXPECT_EQ(UserData::GetRobotSessionRewardTrophy(1), 0);
}

// ---- Mails and time ----

class UserDataMailTest : public UserDataTest {
 protected:
  UserDataMailTest() {
    std::vector<std::pair<std::string, LanguageRow>> rows{
        {"MailGift", {"{0} 골드", "{0} gold for you", "", ""}},
        {"MailTwo", {"", "{1} before {0}", "", ""}},
        {"MailPlain", {"", "Welcome", "", ""}},
    };
    auto bytes = WriteLanguageTable(rows);
    EXPECT_TRUE(bytes);
    SetBytes("Tables/LanguageTable", bytes.Value());
  }
};

TEST_F(UserDataMailTest, TemplatesAreLocalizedAndEverythingElseStaysAsSent) {
  struct Case {
    std::string Text;
    bool Template;
    std::string Result;
  };
  const Case cases[] = {
      {"{{MailGift,500}}", true, "500 gold for you"},
      {"{{MailTwo,a, b}}", true, " b before a"},  // split at every comma, not trimmed
      {"{{MailPlain}}", true, "Welcome"},
      {"{{MailGift}}", true, "{0} gold for you"},              // a missing argument stays as written
      {"{{MailGift,{0}{1},x}}", true, "{0}{1} gold for you"},  // arguments are not formatted again
      {"{{MailGift,500", false, "{{MailGift,500"},
      {"MailGift,500}}", false, "MailGift,500}}"},
      {"{{}", false, "{{}"},
      {"Plain title", false, "Plain title"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    std::string localized = "stale";
    EXPECT_EQ(UserData::TryLocalizeMailText(c.Text, localized), c.Template) << c.Text;
    EXPECT_EQ(localized, c.Result) << c.Text;
  }
}

TEST_F(UserDataMailTest, MailsAreReplacedAndLocalizedAndAbsentMailsEmptyTheBox) {
  JS::Mail gift{7, "{{MailGift,500}}", "{{MailTwo,x,y}}", 1, 500, {}};
  JS::Mail plain{8, "Hello", std::nullopt, 0, 0, {}};
  UserData::SetMails({gift, plain});
  ASSERT_EQ(UserData::Mails.size(), 2u);
  EXPECT_EQ(UserData::Mails[0].id, 7);
  EXPECT_EQ(UserData::Mails[0].title, "500 gold for you");
  EXPECT_EQ(UserData::Mails[0].content, "y before x");
  EXPECT_EQ(UserData::Mails[1].title, "Hello");
  EXPECT_EQ(UserData::Mails[1].content, std::nullopt);

  JS::ResponseRefreshLobby answer;
  answer.result = JS::Result::Success;
  UserData::ApplyRefreshLobby(answer);
  EXPECT_TRUE(UserData::Mails.empty());
}

TEST_F(UserDataTest, ServerTimeIsTheLocalClockPlusTheOffsetTakenAtLogin) {
  const DateTime server = *DateTime::FromCivil(2030, 6, 1, 12, 0, 0);
  UserData::SetOffsetByServerTime(server);
  EXPECT_EQ(UserData::ServerTime(), server);
  Clock().Advance(std::chrono::seconds(90));
  EXPECT_EQ(UserData::ServerTime(), *DateTime::FromCivil(2030, 6, 1, 12, 1, 30));
  // A device clock set back moves the local time, not the offset.
  Clock().SetUtcNow(Clock().UtcNow() - std::chrono::hours(1));
  EXPECT_EQ(UserData::ServerTime(), *DateTime::FromCivil(2030, 6, 1, 11, 1, 30));
}

// ---- Season pass ----

TEST_F(UserDataTest, SkippingAPassStepAndActivatingPremium) {
  UserData::KPassLevel = 4;
  UserData::KPassPoint = 35;
  UserData::KPassSkipStep();
  EXPECT_EQ(UserData::KPassLevel, 5);
  EXPECT_EQ(UserData::KPassPoint, 0);
  EXPECT_EQ(analytics.Events(), (std::vector<AnalyticsEvent>{{"kpass_skip_step", "index", int64_t{5}}}));
  UserData::ActiveKPass();
  EXPECT_TRUE(UserData::KPassPremiumActivated);
}

TEST_F(UserDataTest, RefreshLobbySetsThePassStateAndReplacesQuestsOnlyWhenSent) {
  JS::ResponseRefreshLobby answer;
  answer.result = JS::Result::InternalError;  // applied whatever the result
  answer.season = 2;
  answer.season_end_time = *DateTime::FromCivil(2030, 1, 1);
  answer.kpass_premium_activated = 2;  // only 1 means bought
  answer.kpass_level = 6;
  answer.kpass_point = 40;
  answer.kpass_premium_reward_step = 3;
  answer.kpass_free_reward_step = 5;
  answer.kpass_quest_next_refresh_short = *DateTime::FromCivil(2029, 12, 2);
  answer.kpass_quest_next_refresh_long = *DateTime::FromCivil(2029, 12, 9);
  answer.kpass_quests = std::vector<JS::Quest>{{0, 4, 0, 1, 99}, {1, 6, 7, 120, 3000}};
  UserData::ApplyRefreshLobby(answer);
  EXPECT_EQ(UserData::Season, 2);
  EXPECT_EQ(UserData::SeasonEndTime, *DateTime::FromCivil(2030, 1, 1));
  EXPECT_FALSE(UserData::KPassPremiumActivated);
  EXPECT_EQ(UserData::KPassLevel, 6);
  EXPECT_EQ(UserData::KPassPoint, 40);
  EXPECT_EQ(UserData::KPassPremiumRewardStep, 3);
  EXPECT_EQ(UserData::KPassFreeRewardStep, 5);
  EXPECT_EQ(UserData::DailyQuestRefreshTime, *DateTime::FromCivil(2029, 12, 2));
  EXPECT_EQ(UserData::SeasonQuestRefreshTime, *DateTime::FromCivil(2029, 12, 9));
  const std::vector<KPassQuestData> quests{{0, 4, false, 1}, {1, 6, true, 120}};
  EXPECT_EQ(UserData::QuestData, quests);

  answer.kpass_premium_activated = 1;
  answer.kpass_quests.reset();
  UserData::ApplyRefreshLobby(answer);
  EXPECT_TRUE(UserData::KPassPremiumActivated);
  EXPECT_EQ(UserData::QuestData, quests);
  answer.kpass_quests = std::vector<JS::Quest>{};
  UserData::ApplyRefreshLobby(answer);
  EXPECT_TRUE(UserData::QuestData.empty());
}

// ---- Answers: login, match start and end ----

JS::Unit SentUnit(int32_t id, int32_t trophy) {
  JS::Unit unit;
  unit.unit_id = id;
  unit.level = 3;
  unit.point = 12;
  unit.skin_id = id >= 100 ? 311011 : 310010;
  unit.trophy = trophy;
  unit.highest_trophy = trophy + 10;
  unit.trophy_reward_step = 2;
  unit.play_count = 9;
  unit.win_count = 4;
  unit.kill_count = 30;
  return unit;
}

TEST_F(UserDataTest, LoginRebuildsTheAccount) {
  JS::ResponseLogin login;
  login.result = JS::Result::Success;
  login.time = *DateTime::FromCivil(2031, 3, 3, 3, 3, 3);
  login.user_tag = "TAG1";
  login.user_name = "Player";
  login.gold = 500;
  login.diamond = 20;
  login.units = {SentUnit(101, 120), SentUnit(777, 400), SentUnit(1, 30), SentUnit(2, 5)};
  login.items = {{310010, 1}, {311011, 1}, {310010, 3}};
  login.selected_pilot = 5;  // not owned: the first owned pilot
  login.selected_robot = 101;
  login.total_highest_trophy = 900;
  login.trophy_reward_step = 4;
  UserData::Items.insert_or_assign(41001, UserData::Item(1));  // left from before

  engine::LogCapture log;
  ASSERT_TRUE(UserData::ApplyLogin(login));
  EXPECT_EQ(UserData::ServerTime(), login.time);
  EXPECT_EQ(UserData::UserTag, "TAG1");
  EXPECT_EQ(UserData::UserName, "Player");
  EXPECT_EQ(UserData::Gold(), 500);
  EXPECT_EQ(UserData::Diamond(), 20);
  std::vector<int32_t> ids;
  for (const UnitData& unit : UserData::UnitDatas) ids.push_back(unit.Id);
  EXPECT_EQ(ids, (std::vector<int32_t>{101, 1, 2}));  // 777 has no row
  const UnitData& robot = *UserData::GetUnitData(101);
  EXPECT_EQ(robot.PrefabName, "Sharpshooter");
  EXPECT_EQ(robot.Lv, 3);
  EXPECT_EQ(robot.Point, 12);
  EXPECT_EQ(robot.HighestTrophy, 130);
  EXPECT_EQ(robot.TrophyRewardStep, 2);
  EXPECT_EQ(robot.SelectedSkinId, 311011);
  EXPECT_EQ(robot.PlayCount, 9);
  EXPECT_EQ(robot.WinCount, 4);
  EXPECT_EQ(robot.KillCount, 30);
  EXPECT_EQ(UserData::Items,
            (std::map<int32_t, UserData::Item>{{310010, UserData::Item(3)}, {311011, UserData::Item(1)}}));
  EXPECT_EQ(UserData::Trophy(), 155);
  EXPECT_EQ(UserData::HighestTrophy, 900);
  EXPECT_EQ(UserData::TrophyRewardStep, 4);
  EXPECT_EQ(UserData::SelectedPilotIndex, 1);
  EXPECT_EQ(UserData::SelectedRobotIndex, 101);
  // No analytics and no new-unit counters on this path.
  EXPECT_TRUE(analytics.Events().empty());
  EXPECT_FALSE(app.Prefs().HasKey("NewPilotCount"));
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 2u);  // the unknown unit, the unowned pilot

  // A refused login changes nothing.
  JS::ResponseLogin refused;
  refused.result = JS::Result::UpdateRequired;
  EXPECT_FALSE(UserData::ApplyLogin(refused));
  EXPECT_EQ(UserData::UnitDatas.size(), 3u);
  EXPECT_EQ(UserData::Gold(), 500);
}

TEST_F(UserDataTest, LoginWithoutOwnedUnitsOfAKindSelectsNone) {
  JS::ResponseLogin login;
  login.result = JS::Result::Success;
  login.units = {SentUnit(1, 0)};
  login.selected_pilot = 1;
  login.selected_robot = 101;
  ASSERT_TRUE(UserData::ApplyLogin(login));
  EXPECT_EQ(UserData::SelectedPilotIndex, 1);
  EXPECT_EQ(UserData::SelectedRobotIndex, 0);
}

TEST_F(UserDataTest, MatchStartStoresTokenAndTrophiesOnSuccessOnly) {
  JS::ResponseIngameStart start;
  start.result = JS::Result::InvalidPlayToken;
  start.play_token = "t1";
  start.robot_trophies = std::vector<int32_t>{8, 4};
  EXPECT_FALSE(UserData::ApplyIngameStart(start));
  EXPECT_EQ(UserData::PlayToken, std::nullopt);
  start.result = JS::Result::Success;
  EXPECT_TRUE(UserData::ApplyIngameStart(start));
  EXPECT_EQ(UserData::PlayToken, "t1");
  EXPECT_EQ(UserData::GetRobotSessionRewardTrophy(2), 4);
  EXPECT_EQ(UserData::SessionPilotRewardTrophies, std::nullopt);
}

IngameResultData Result(int32_t rank, int32_t kills) {
  IngameResultData result;
  result.rank = rank;
  result.killCount = kills;
  result.localRuntimePlayer.PilotType = Sim::PilotType::Medusa;
  result.localRuntimePlayer.RobotType = Sim::RobotType::Sharpshooter;
  return result;
}

TEST_F(UserDataTest, MatchEndRecordsTheMatchGoldAndCompletedQuests) {
  Own(1);
  Own(101);
  UserData::SelectUnit(1);
  UserData::SelectUnit(101);
  UserData::SetGold(10);

  JS::ResponseIngameFinish finish;
  finish.result = JS::Result::Success;
  finish.items = {{1, 30}, {2, 5}, {1, 40}};
  // Quest 1 needs 3 (20 KP), quest 2 needs 10 (30 KP), quest 8 needs 1 (30 KP); 555 has no row.
  finish.updated_quests = std::vector<JS::UpdatedQuest>{
      {{0, 1, 0, 3, 99}, 1}, {{0, 2, 0, 9, 10}, 2}, {{1, 8, 1, 4, 1}, 1}, {{0, 555, 0, 9, 1}, 9}};
  engine::LogCapture log;
  ASSERT_TRUE(UserData::ApplyIngameFinish(finish, Result(1, 3)));
  for (int32_t id : {1, 101}) {
    const UnitData& unit = *UserData::GetUnitData(id);
    EXPECT_EQ(unit.PlayCount, 1);
    EXPECT_EQ(unit.KillCount, 3);
    EXPECT_EQ(unit.WinCount, 1);
  }
  EXPECT_EQ(UserData::IngameRewardGold, 40);  // the last gold item
  EXPECT_EQ(UserData::Gold(), 80);            // every gold item added
  EXPECT_EQ(UserData::Diamond(), 0);
  EXPECT_EQ(UserData::UpdatedQuestList.size(), 4u);
  EXPECT_EQ(UserData::IngameRewardKPassPiece, 50);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u);
  EXPECT_EQ(analytics.Events(),
            (std::vector<AnalyticsEvent>{{"ingame_rank", "item_id", std::string("medusa_sharpshooter_1")}}));

  // A second match that is not won; then one refused by the server.
  finish.updated_quests.reset();
  ASSERT_TRUE(UserData::ApplyIngameFinish(finish, Result(4, 2)));
  EXPECT_EQ(UserData::GetUnitData(1)->WinCount, 1);
  EXPECT_EQ(UserData::GetUnitData(1)->PlayCount, 2);
  EXPECT_EQ(UserData::UpdatedQuestList.size(), 4u);  // kept without updated_quests
  finish.result = JS::Result::InvalidPlayToken;
  EXPECT_FALSE(UserData::ApplyIngameFinish(finish, Result(1, 9)));
  EXPECT_EQ(UserData::GetUnitData(1)->PlayCount, 2);
  EXPECT_EQ(UserData::Gold(), 150);
}

TEST_F(UserDataTest, MatchRecordWithoutBothUnitsSelectedOnlyReportsTheRank) {
  Own(1);
  UserData::SelectUnit(1);
  UserData::SelectedRobotIndex = 102;  // not owned
  UserData::IngameEndDataRecord(Result(1, 5));
  EXPECT_EQ(UserData::GetUnitData(1)->PlayCount, 0);
  EXPECT_EQ(analytics.Events().size(), 1u);
}

// ---- Restart ----

TEST_F(UserDataTest, ResetClearsTheAccountPartAndKeepsTheRest) {
  Own(101);
  UserData::SelectUnit(101);
  UserData::Items.insert_or_assign(311010, UserData::Item(1));
  UserData::UserName = "Player";
  UserData::UserTag = "TAG";
  UserData::SetGold(50);
  UserData::SetDiamond(5);
  UserData::SetTrophy(300);
  UserData::TrophyRewardStep = 3;
  UserData::IngameRewardGold = 40;
  UserData::IngameRewardKPassPiece = 20;
  UserData::PlayToken = "token";
  UserData::Season = 2;
  UserData::KPassLevel = 7;
  UserData::SetMails({JS::Mail{1, "Hi", std::nullopt, 0, 0, {}}});
  std::vector<int32_t> drops;
  UserData::OnGoldUsed.Add([&](int32_t v) { drops.push_back(v); });
  UserData::OnDiamondUsed.Add([&](int32_t v) { drops.push_back(v); });

  UserData::Reset();
  EXPECT_EQ(drops, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(UserData::UserName, std::nullopt);
  EXPECT_EQ(UserData::UserTag, std::nullopt);
  EXPECT_TRUE(UserData::Items.empty());
  EXPECT_TRUE(UserData::UnitDatas.empty());
  EXPECT_EQ(UserData::Gold(), 0);
  EXPECT_EQ(UserData::Trophy(), 0);
  EXPECT_EQ(UserData::HighestTrophy, 0);
  EXPECT_EQ(UserData::TrophyRewardStep, 0);
  EXPECT_EQ(UserData::IngameRewardGold, 0);
  EXPECT_EQ(UserData::IngameRewardKPassPiece, 0);
  // Left for the next login and lobby visit.
  EXPECT_EQ(UserData::SelectedRobotIndex, 101);
  EXPECT_EQ(UserData::PlayToken, "token");
  EXPECT_EQ(UserData::Season, 2);
  EXPECT_EQ(UserData::KPassLevel, 7);
  EXPECT_EQ(UserData::Mails.size(), 1u);
}

}  // namespace
