// The double's demo account answers the API consistently: sign-in and the session token, spending
// and rewards that later answers reflect, and a match from start to finish. Every request goes
// over 127.0.0.1 through the client's HTTP layer, and every answer is read with the client's own
// message classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "app/gameserver_double/GameServerDouble.h"
#include "client/server/JsonStructs.h"
#include "platform/http/Client.h"

namespace {

using namespace std::chrono_literals;
namespace J = Krothals::JsonStructs;
using J::Result;

struct Exchange {
  int32_t Status = 0;
  std::string Body;
  std::optional<std::string> Token;  // the answer's x-krothals header
};

class DemoAccountTest : public ::testing::Test {
 protected:
  void SetUp() override { server.ServeDemoAccount(KROTHALS_TABLES_SOURCE_DIR); }

  Exchange Post(std::string_view path, const std::string& body, const std::optional<std::string>& token) {
    std::vector<http::Header> headers{{"Content-Type", "application/json"}};
    if (token) headers.push_back({"x-krothals", *token});
    auto transfer = client.Post({server.Url() + std::string(path), headers, body});
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!transfer->IsDone() && std::chrono::steady_clock::now() < deadline) {
      client.Wait(10ms);
      client.Poll();
    }
    EXPECT_TRUE(transfer->IsDone()) << path;
    return {transfer->StatusCode(), transfer->Body(), transfer->ResponseHeader("x-krothals")};
  }

  // Sends the request with the current session token and decodes the answer.
  template <class TRes, class TReq>
  TRes Send(const TReq& request) {
    Exchange exchange = Post(TReq::URL, J::WriteRequest(request), token);
    EXPECT_EQ(exchange.Status, 200) << TReq::URL;
    TRes response;
    J::ReadResponse(exchange.Body, response);
    if (exchange.Token) token = exchange.Token;
    return response;
  }

  J::ResponseLogin Login() {
    J::RequestLogin login;
    login.platform = "android";
    login.version = "1.0.0";
    login.social_guest = "guest-1";
    return Send<J::ResponseLogin>(login);
  }

  static const J::Unit* UnitOf(const J::ResponseLogin& login, int32_t id) {
    auto found = std::find_if(login.units.begin(), login.units.end(), [&](const J::Unit& u) { return u.unit_id == id; });
    return found == login.units.end() ? nullptr : &*found;
  }

  gameserver::GameServerDouble server;
  http::Client client;
  std::optional<std::string> token;
};

TEST_F(DemoAccountTest, SignInAndTheSessionToken) {
  EXPECT_EQ(Send<J::ResponseCheckVersion>(J::RequestCheckVersion{}).result, Result::Success);
  // Before any login there is no session.
  EXPECT_EQ(Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{}).result, Result::InvalidSession);
  J::RequestLogin noAccount;
  noAccount.platform = "android";
  EXPECT_EQ(Send<J::ResponseLogin>(noAccount).result, Result::MissingParameter);

  J::ResponseLogin login = Login();
  ASSERT_EQ(login.result, Result::Success);
  ASSERT_TRUE(token && !token->empty());
  EXPECT_EQ(login.user_name, "Demo");
  EXPECT_EQ(login.units.size(), 4u);
  EXPECT_EQ(login.selected_pilot, 1);
  EXPECT_EQ(login.selected_robot, 101);
  EXPECT_FALSE(login.time.IsZero());
  // Every owned unit's selected skin is an owned item.
  for (const auto& unit : login.units)
    EXPECT_TRUE(std::any_of(login.items.begin(), login.items.end(), [&](const J::Item& i) { return i.item_id == unit.skin_id; }));

  J::ResponseRefreshLobby lobby = Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{});
  ASSERT_EQ(lobby.result, Result::Success);
  EXPECT_EQ(lobby.season, 1);
  EXPECT_GT(lobby.season_end_time, login.time);
  ASSERT_TRUE(lobby.mails && lobby.kpass_quests);
  EXPECT_EQ(lobby.mails->size(), 2u);
  EXPECT_FALSE(lobby.kpass_quests->empty());

  // The refresh replaces the token; the old one no longer opens the session.
  std::string old = *token;
  ASSERT_EQ(Send<J::ResponseItem>(J::RequestRefreshToken{}).result, Result::Success);
  EXPECT_NE(*token, old);
  EXPECT_EQ(Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{}).result, Result::Success);
  Exchange stale = Post(J::RequestRefreshLobby::URL, "{}", old);
  J::BaseResponse refused;
  EXPECT_EQ(J::ReadResponse(stale.Body, refused), Result::InvalidSession);
  EXPECT_FALSE(stale.Token);

  // A scripted answer still comes first; the account carries on after it.
  server.AnswerOnce("/refreshLobby", {.Status = 500});
  EXPECT_EQ(Post(J::RequestRefreshLobby::URL, "{}", token).Status, 500);
  EXPECT_EQ(Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{}).result, Result::Success);
  EXPECT_EQ(Post("/noSuchPath", "{}", token).Status, 404);
  // A body that is not the request's JSON is refused, not guessed at.
  J::BaseResponse garbled;
  EXPECT_EQ(J::ReadResponse(Post(J::RequestUnitSelect::URL, "[1]", token).Body, garbled), Result::InvalidParameter);
}

TEST_F(DemoAccountTest, SpendingAndRewardsShowInLaterAnswers) {
  J::ResponseLogin before = Login();
  ASSERT_EQ(before.result, Result::Success);

  // Level-up: Medusa (level 2, 40 pieces) pays 30 pieces and 200 gold for level 3; the robot
  // lacks pieces.
  J::RequestUnitLevelUp levelUp;
  levelUp.unit_id = 1;
  EXPECT_EQ(Send<J::BaseResponse>(levelUp).result, Result::Success);
  levelUp.unit_id = 101;
  EXPECT_EQ(Send<J::BaseResponse>(levelUp).result, Result::InsufficientPiece);

  // A silver box for 30 diamonds opens at once into gold and pieces of the selected robot.
  J::RequestBuyNormalItem buy;
  buy.shop_id = 2;
  J::ResponseItem box = Send<J::ResponseItem>(buy);
  ASSERT_EQ(box.result, Result::Success);
  EXPECT_EQ(box.items, (std::vector<J::Item>{{1, 200}, {22101, 10}}));
  // A skin can be bought once.
  buy.shop_id = 5;
  EXPECT_EQ(Send<J::ResponseItem>(buy).items, (std::vector<J::Item>{{311011, 1}}));
  EXPECT_EQ(Send<J::ResponseItem>(buy).result, Result::ItemAlreadyExists);
  J::RequestUnitSkinSelect skin;
  skin.unit_id = 101;
  skin.skin_id = 311011;
  EXPECT_EQ(Send<J::BaseResponse>(skin).result, Result::Success);

  // Mail: one taken alone, then the rest; a taken mail is gone.
  auto mails = *Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{}).mails;
  ASSERT_EQ(mails.size(), 2u);
  J::RequestMailReceive take;
  take.id = mails[0].id;
  EXPECT_EQ(Send<J::ResponseItem>(take).items, (std::vector<J::Item>{{mails[0].item_id, mails[0].item_count}}));
  EXPECT_EQ(Send<J::ResponseItem>(take).result, Result::InvalidParameter);
  J::ResponseMailReceiveAll all = Send<J::ResponseMailReceiveAll>(J::RequestMailReceiveAll{});
  EXPECT_EQ(all.items, (std::vector<J::Item>{{mails[1].item_id, mails[1].item_count}}));
  ASSERT_TRUE(all.mails);
  EXPECT_TRUE(all.mails->empty());

  // Name rules.
  J::RequestChangeName name;
  name.user_name = "";
  EXPECT_EQ(Send<J::ResponseChangeName>(name).result, Result::UserNameIsEmpty);
  name.user_name = "ThirteenChars";
  EXPECT_EQ(Send<J::ResponseChangeName>(name).result, Result::UserNameIsTooLong);
  name.user_name = "파일럿";
  EXPECT_EQ(Send<J::ResponseChangeName>(name).result, Result::Success);

  // A new login sees all of it.
  J::ResponseLogin after = Login();
  ASSERT_EQ(after.result, Result::Success);
  EXPECT_EQ(after.user_name, "파일럿");
  EXPECT_EQ(UnitOf(after, 1)->level, 3);
  EXPECT_EQ(UnitOf(after, 1)->point, 10);
  EXPECT_EQ(UnitOf(after, 101)->point, UnitOf(before, 101)->point + 10);
  EXPECT_EQ(UnitOf(after, 101)->skin_id, 311011);
  EXPECT_EQ(after.gold, before.gold - 200 + 200 + 500);  // level-up, box, welcome mail
  EXPECT_EQ(after.diamond, before.diamond - 30 - 150 + 50);
}

TEST_F(DemoAccountTest, MatchFromStartToFinish) {
  J::ResponseLogin before = Login();
  J::ResponseRefreshLobby lobby = Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{});
  ASSERT_EQ(lobby.result, Result::Success);

  J::ResponseIngameStart start = Send<J::ResponseIngameStart>(J::RequestIngameStart{});
  ASSERT_EQ(start.result, Result::Success);
  ASSERT_TRUE(start.play_token && start.robot_trophies && start.pilot_trophies);

  J::RequestIngameFinish finish;
  finish.play_token = "not-the-token";
  finish.rank = 1;
  finish.kill_count = 2;
  EXPECT_EQ(Send<J::ResponseIngameFinish>(finish).result, Result::InvalidPlayToken);
  finish.play_token = start.play_token;
  J::ResponseIngameFinish result = Send<J::ResponseIngameFinish>(finish);
  ASSERT_EQ(result.result, Result::Success);
  EXPECT_EQ(result.items, (std::vector<J::Item>{{1, 70}}));
  ASSERT_TRUE(result.updated_quests);
  EXPECT_FALSE(result.updated_quests->empty());
  // The token is spent with the report.
  EXPECT_EQ(Send<J::ResponseIngameFinish>(finish).result, Result::InvalidPlayToken);

  J::ResponseLogin after = Login();
  const J::Unit* robot = UnitOf(after, 101);
  EXPECT_EQ(robot->trophy, UnitOf(before, 101)->trophy + start.robot_trophies->front());
  EXPECT_EQ(robot->play_count, UnitOf(before, 101)->play_count + 1);
  EXPECT_EQ(robot->win_count, UnitOf(before, 101)->win_count + 1);
  EXPECT_EQ(UnitOf(after, 1)->trophy, UnitOf(before, 1)->trophy + start.pilot_trophies->front());
  EXPECT_EQ(after.gold, before.gold + 70);

  // Quest progress shows in the lobby.
  J::ResponseRefreshLobby later = Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{});
  for (const auto& quest : *result.updated_quests) {
    auto found = std::find_if(later.kpass_quests->begin(), later.kpass_quests->end(),
                              [&](const J::Quest& q) { return q.quest_id == quest.quest_id; });
    ASSERT_NE(found, later.kpass_quests->end());
    EXPECT_EQ(found->count, quest.count);
    EXPECT_GT(quest.added, 0);
  }
}

TEST_F(DemoAccountTest, PassTrophyRoadAndTutorialClaims) {
  J::ResponseLogin before = Login();
  ASSERT_EQ(before.result, Result::Success);

  // Nothing is claimable on the pass before a step is reached.
  J::RequestKPassReward free;
  free.type = 0;
  free.step = 1;
  EXPECT_EQ(Send<J::ResponseItem>(free).result, Result::InvalidParameter);
  EXPECT_EQ(Send<J::BaseResponse>(J::RequestKPassActivatePremium{}).result, Result::Success);
  EXPECT_EQ(Send<J::BaseResponse>(J::RequestKPassActivatePremium{}).result, Result::ItemAlreadyExists);
  EXPECT_EQ(Send<J::BaseResponse>(J::RequestKPassSkipStep{}).result, Result::Success);
  J::ResponseRefreshLobby lobby = Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{});
  EXPECT_EQ(lobby.kpass_premium_activated, 1);
  EXPECT_EQ(lobby.kpass_level, 1);

  // Step 1 of each track once: 120 gold free, 6 diamonds premium.
  EXPECT_EQ(Send<J::ResponseItem>(free).items, (std::vector<J::Item>{{1, 120}}));
  EXPECT_EQ(Send<J::ResponseItem>(free).result, Result::InvalidParameter);
  J::RequestKPassReward premium;
  premium.type = 1;
  premium.step = 1;
  EXPECT_EQ(Send<J::ResponseItem>(premium).items, (std::vector<J::Item>{{2, 6}}));
  lobby = Send<J::ResponseRefreshLobby>(J::RequestRefreshLobby{});
  EXPECT_EQ(lobby.kpass_free_reward_step, 1);
  EXPECT_EQ(lobby.kpass_premium_reward_step, 1);

  // Trophy road: the next step only, once its trophies are reached.
  J::RequestTrophyReward road;
  road.unit_id = 101;
  road.step = 2;  // step 1 is claimed already, step 2 needs 100 trophies
  EXPECT_EQ(Send<J::ResponseItem>(road).result, Result::InvalidParameter);
  road.unit_id = -1;
  road.step = 1;
  EXPECT_EQ(Send<J::ResponseItem>(road).items, (std::vector<J::Item>{{1, 100}}));
  EXPECT_EQ(Send<J::ResponseItem>(road).result, Result::InvalidParameter);

  // The tutorial pays once.
  J::RequestTutorialComplete tutorial;
  tutorial.selected_robot = 102;
  EXPECT_EQ(Send<J::ResponseItem>(tutorial).items, (std::vector<J::Item>{{1, 100}}));
  EXPECT_TRUE(Send<J::ResponseItem>(tutorial).items.empty());

  J::ResponseLogin after = Login();
  EXPECT_EQ(after.trophy_reward_step, 1);
  EXPECT_EQ(after.selected_robot, 102);
  EXPECT_EQ(after.gold, before.gold + 120 + 100 + 100);
  EXPECT_EQ(after.diamond, before.diamond - 390 - 50 + 6);
}

}  // namespace
