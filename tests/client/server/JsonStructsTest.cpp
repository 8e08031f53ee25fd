// The game server's messages: request bodies (member order, nulls left out, empty objects),
// answers read leniently with their defaults, null handling, the decode classes of bad answers,
// and the result codes' names.
#include <gtest/gtest.h>

#include <string>

#include "client/server/JsonStructs.h"

namespace {

namespace J = Krothals::JsonStructs;
using J::Result;

TEST(JsonStructsTest, GuestLoginBodyHasExactlyItsThreeMembers) {
  J::RequestLogin login;
  login.platform = "android";
  login.version = "1.2.0";
  login.social_guest = "guest-7f3a";
  EXPECT_EQ(J::WriteRequest(login), R"({"platform":"android","version":"1.2.0","social_guest":"guest-7f3a"})");
  EXPECT_EQ(J::RequestLogin::URL, "/login");
}

TEST(JsonStructsTest, RequestBodies) {
  // Without members: an empty object.
  EXPECT_EQ(J::WriteRequest(J::RequestRefreshToken{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestRefreshLobby{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestKPassActivatePremium{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestKPassSkipStep{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestMailReceiveAll{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestIngameStart{}), "{}");
  EXPECT_EQ(J::WriteRequest(J::RequestChangeName{}), "{}");  // its only member is none

  // Numbers are always written, zeros included, in declaration order; a none text is left out.
  J::RequestIngameFinish finish;
  finish.rank = 1;
  finish.kill_count = 3;
  EXPECT_EQ(J::WriteRequest(finish),
            R"({"rank":1,"kill_count":3,"total_damage":0,"used_healkit_count":0,"pilot_power_level":0,)"
            R"("robot_power_level":0,"shield_level":0})");
  finish.play_token = "tok";
  EXPECT_EQ(J::WriteRequest(finish).substr(0, 30), R"({"play_token":"tok","rank":1,")");

  J::RequestTrophyReward trophy;
  trophy.unit_id = -1;
  trophy.step = 4;
  EXPECT_EQ(J::WriteRequest(trophy), R"({"unit_id":-1,"step":4})");
  // Mail ids are 64-bit and must not pass through a double.
  J::RequestMailReceive mail;
  mail.id = 9007199254740993;
  EXPECT_EQ(J::WriteRequest(mail), R"({"id":9007199254740993})");
  // Texts are escaped.
  J::RequestChangeName name;
  name.user_name = "a\"b\\c 한";
  EXPECT_EQ(J::WriteRequest(name), R"({"user_name":"a\"b\\c 한"})");
  // Bytes that are not UTF-8 become replacement characters; writing never throws.
  name.user_name = std::string("ab\xff\xc3", 4);
  EXPECT_EQ(J::WriteRequest(name), "{\"user_name\":\"ab\xef\xbf\xbd\xef\xbf\xbd\"}");
}

TEST(JsonStructsTest, LoginAnswerDecodes) {
  const char* body = R"({
    "result": 0, "time": "2027-01-02T09:00:00+02:00", "user_tag": "K7Q2", "user_name": null,
    "gold": 1200, "diamond": 35, "selected_pilot": 1, "selected_robot": 101,
    "units": [{"unit_id": 101, "level": 3, "point": 12, "skin_id": 1011, "trophy": 40, "highest_trophy": 55,
               "trophy_reward_step": 2, "play_count": 9, "win_count": 1, "kill_count": 14, "future": true}],
    "items": [{"item_id": 1011, "count": 1}],
    "total_highest_trophy": 80, "trophy_reward_step": 1, "unknown_member": {"nested": [1, 2]}})";
  J::ResponseLogin login;
  ASSERT_EQ(J::ReadResponse(body, login), Result::Success);
  EXPECT_EQ(login.time, *Krothals::DateTime::FromCivil(2027, 1, 2, 7));
  EXPECT_EQ(login.user_tag, "K7Q2");
  EXPECT_FALSE(login.user_name);  // null text: none
  EXPECT_EQ(login.gold, 1200);
  EXPECT_EQ(login.diamond, 35);
  ASSERT_EQ(login.units.size(), 1u);
  EXPECT_EQ(login.units[0], (J::Unit{101, 3, 12, 1011, 40, 55, 2, 9, 1, 14}));
  EXPECT_EQ(login.items, (std::vector<J::Item>{{1011, 1}}));
  EXPECT_EQ(login.selected_pilot, 1);
  EXPECT_EQ(login.selected_robot, 101);
  EXPECT_EQ(login.total_highest_trophy, 80);
  EXPECT_EQ(login.trophy_reward_step, 1);
}

TEST(JsonStructsTest, AbsentAndNullMembersKeepTheirDefaults) {
  // Every answer with an item list gets an empty one when `items` is absent or null.
  for (const char* body : {R"({"result":0})", R"({"result":0,"items":null})"}) {
    J::ResponseItem item;
    J::ResponseLogin login;
    J::ResponseIngameFinish finish;
    J::ResponseMailReceiveAll all;
    EXPECT_EQ(J::ReadResponse(body, item), Result::Success);
    EXPECT_EQ(J::ReadResponse(body, login), Result::Success);
    EXPECT_EQ(J::ReadResponse(body, finish), Result::Success);
    EXPECT_EQ(J::ReadResponse(body, all), Result::Success);
    EXPECT_TRUE(item.items.empty() && login.items.empty() && finish.items.empty() && all.items.empty()) << body;
    EXPECT_TRUE(login.units.empty());
    EXPECT_FALSE(finish.updated_quests);
    EXPECT_FALSE(all.mails);
  }

  // Arrays without a listed default are none when absent or null, and stay apart from an empty one.
  J::ResponseRefreshLobby lobby;
  ASSERT_EQ(J::ReadResponse(R"({"result":0,"mails":null,"kpass_quests":[],"last_season":1})", lobby),
            Result::Success);
  EXPECT_FALSE(lobby.mails);
  ASSERT_TRUE(lobby.kpass_quests);
  EXPECT_TRUE(lobby.kpass_quests->empty());
  EXPECT_FALSE(lobby.last_season_updated_trophies);
  EXPECT_TRUE(lobby.season_end_time.IsZero());
  EXPECT_EQ(lobby.last_season, 1);

  J::ResponseIngameStart start;
  ASSERT_EQ(J::ReadResponse(R"({"result":0,"robot_trophies":[8,4,-2],"play_token":null})", start), Result::Success);
  EXPECT_EQ(start.robot_trophies, (std::vector<int32_t>{8, 4, -2}));
  EXPECT_FALSE(start.pilot_trophies);
  EXPECT_FALSE(start.play_token);
}

struct DecodeCase {
  const char* body;
  Result expected;
};

TEST(JsonStructsTest, DecodeClassesOfBadAnswers) {
  const DecodeCase cases[] = {
      // Not an object at all: nothing to decode.
      {"", Result::UnknownError},
      {"  \n ", Result::UnknownError},
      {"null", Result::UnknownError},
      {"not json", Result::UnknownError},
      {"<html><body>502 Bad Gateway</body></html>", Result::UnknownError},
      {R"({"result":0)", Result::UnknownError},
      {R"({"result":0} trailing)", Result::UnknownError},
      // Well-formed JSON of the wrong shape.
      {"[]", Result::ParseError},
      {R"([{"result":0}])", Result::ParseError},
      {"0", Result::ParseError},
      {R"("ok")", Result::ParseError},
      // An object without `result` keeps the preset.
      {"{}", Result::UnknownError},
      {R"({"gold":5})", Result::UnknownError},
      // Members that cannot be converted.
      {R"({"result":"0"})", Result::ParseError},
      {R"({"result":null})", Result::ParseError},
      {R"({"result":0,"gold":"many"})", Result::ParseError},
      {R"({"result":0,"gold":null})", Result::ParseError},
      {R"({"result":0,"gold":true})", Result::ParseError},
      {R"({"result":0,"gold":1.5})", Result::ParseError},
      {R"({"result":0,"gold":2147483648})", Result::ParseError},
      {R"({"result":0,"gold":-2147483649})", Result::ParseError},
      {R"({"result":0,"gold":18446744073709551615})", Result::ParseError},
      {R"({"result":2147483648})", Result::ParseError},
      {R"({"result":0,"user_tag":7})", Result::ParseError},
      {R"({"result":0,"units":{}})", Result::ParseError},
      {R"({"result":0,"units":[1]})", Result::ParseError},
      {R"({"result":0,"units":[null]})", Result::ParseError},
      {R"({"result":0,"units":[{"unit_id":101,"level":null}]})", Result::ParseError},
      {R"({"result":0,"time":null})", Result::ParseError},
      {R"({"result":0,"time":"yesterday"})", Result::ParseError},
      {R"({"result":0,"time":0})", Result::ParseError},
      // Limits that still fit.
      {R"({"result":0,"gold":2147483647,"diamond":-2147483648})", Result::Success},
      // Codes without a name reach the caller as they are.
      {R"({"result":109})", Result(109)},
      {R"({"result":-1})", Result(-1)},
      {R"({"result":104})", Result::InsufficientGold},
      {R"({"result":-94})", Result::InvalidSession},
  };
  for (const auto& c : cases) {
    J::ResponseLogin login;
    EXPECT_EQ(J::ReadResponse(c.body, login), c.expected) << c.body;
    EXPECT_EQ(login.result, c.expected) << c.body;
  }
}

TEST(JsonStructsTest, SixtyFourBitMailIds) {
  J::ResponseRefreshLobby lobby;
  ASSERT_EQ(J::ReadResponse(R"({"result":0,"mails":[{"id":9223372036854775807,"title":"{{MailTitle,500}}",)"
                            R"("item_id":1,"item_count":500,"expire_date":"2027-01-09T00:00:00Z"}]})",
                            lobby),
            Result::Success);
  ASSERT_EQ(lobby.mails->size(), 1u);
  const J::Mail& mail = lobby.mails->front();
  EXPECT_EQ(mail.id, INT64_MAX);
  EXPECT_EQ(mail.title, "{{MailTitle,500}}");
  EXPECT_FALSE(mail.content);
  EXPECT_EQ(mail.expire_date, *Krothals::DateTime::FromCivil(2027, 1, 9));

  J::ResponseRefreshLobby tooLarge;
  EXPECT_EQ(J::ReadResponse(R"({"result":0,"mails":[{"id":9223372036854775808}]})", tooLarge), Result::ParseError);
}

TEST(JsonStructsTest, AnswersWrittenAreReadBackTheSame) {
  J::ResponseRefreshLobby lobby;
  lobby.result = Result::Success;
  J::Mail mail;
  mail.id = 5;
  mail.title = "Hi";
  mail.item_id = 2;
  mail.item_count = 50;
  lobby.mails = std::vector<J::Mail>{mail};
  lobby.season = 3;
  lobby.season_end_time = *Krothals::DateTime::FromCivil(2027, 2, 1, 0, 0, 0, 500000);
  lobby.kpass_level = 7;
  J::UpdatedQuest quest;
  quest.quest_id = 12;
  quest.count = 3;
  quest.added = 2;
  J::ResponseIngameFinish finish;
  finish.result = Result::Success;
  finish.items = {{1, 80}};
  finish.updated_quests = std::vector<J::UpdatedQuest>{quest};

  const std::string lobbyText = J::WriteJson(lobby);
  EXPECT_EQ(lobbyText.substr(0, 22), R"({"result":0,"mails":[{)");
  EXPECT_NE(lobbyText.find(R"("season_end_time":"2027-02-01T00:00:00.5Z")"), std::string::npos);
  EXPECT_EQ(lobbyText.find("kpass_quests"), std::string::npos);  // none: left out
  J::ResponseRefreshLobby lobbyRead;
  ASSERT_EQ(J::ReadResponse(lobbyText, lobbyRead), Result::Success);
  EXPECT_EQ(J::WriteJson(lobbyRead), lobbyText);

  // A derived record writes its base members first.
  EXPECT_EQ(J::WriteJson(quest), R"({"type":0,"quest_id":12,"is_premium":0,"count":3,"target_count":0,"added":2})");
  J::ResponseIngameFinish finishRead;
  ASSERT_EQ(J::ReadResponse(J::WriteJson(finish), finishRead), Result::Success);
  EXPECT_EQ(finishRead.items, finish.items);
  EXPECT_EQ(finishRead.updated_quests, finish.updated_quests);

  // Requests read back too (the server double decodes them).
  J::RequestLogin login;
  EXPECT_EQ(J::ReadJson(R"({"platform":"android","social_google":"g-1"})", login), Result::Success);
  EXPECT_EQ(login.social_google, "g-1");
  EXPECT_FALSE(login.social_guest);
  EXPECT_EQ(J::ReadJson("[]", login), Result::ParseError);
}

TEST(JsonStructsTest, ResultNames) {
  EXPECT_EQ(J::ResultName(Result::Success), "Success");
  EXPECT_EQ(J::ResultName(Result::InvalidSession), "InvalidSession");
  EXPECT_EQ(J::ResultName(Result(-94)), "InvalidSession");
  EXPECT_EQ(J::ResultName(Result::DBError), "DBError");
  EXPECT_EQ(J::ResultName(Result::ParseError), "ParseError");
  EXPECT_EQ(J::ResultName(Result::InvalidPlayToken), "InvalidPlayToken");
  // Values without a name: their decimal number.
  EXPECT_EQ(J::ResultName(Result(-50)), "-50");
  EXPECT_EQ(J::ResultName(Result(-1)), "-1");
  EXPECT_EQ(J::ResultName(Result(109)), "109");
  EXPECT_EQ(J::ResultName(Result(-10004)), "-10004");
}

}  // namespace
