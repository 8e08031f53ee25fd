#pragma once
// The game server's messages: one request class per path with its JSON members, the response
// classes with their defaults, the records nested in them, and the one result code of server
// answers and local failures.
//
// Member names are the JSON names (lower snake case). Writing a message gives one JSON object with
// its members in declaration order (base class members first); members holding std::nullopt are
// left out, numbers are always written; a request without members is "{}". Reading is lenient:
// unknown members are ignored, an absent member or one holding JSON null keeps its default, but
// null for a number, result or date-time member, or a number outside its member's range, fails
// the decoding (never a silent narrowing).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/server/DateTime.h"

namespace Krothals::JsonStructs {

// 0 is success, 1 and above a soft result that the sender may test, every negative value fatal.
// The values are not contiguous; an unnamed value (109, -1, ...) is still a valid result.
enum class Result : int32_t {
  Success = 0,
  UpdateRequired = 100,
  UserNameIsEmpty = 101,
  UserNameIsTooLong = 102,
  InsufficientDiamond = 103,
  InsufficientGold = 104,
  InsufficientPiece = 105,
  InsufficientItem = 106,
  ItemAlreadyExists = 107,
  MailExpired = 108,
  InvalidPlayToken = 120,
  UserBanned = -92,
  InvalidSeq = -93,
  InvalidSession = -94,
  NoUserExists = -95,
  InvalidParameter = -96,
  MissingParameter = -97,
  DBError = -98,
  InternalError = -99,
  // Local failures of the client.
  UnknownError = -10000,  // preset of every response; an answer that is not JSON or decodes to nothing
  NetworkError = -10001,  // the transfer failed without an HTTP status, after the retries
  HttpError = -10002,     // the server answered with an HTTP error status
  ParseError = -10003,    // well-formed JSON whose structure does not fit the response class
};

// The enumerator's name ("InvalidSession"); a value without a name as its decimal number ("-50").
std::string ResultName(Result result);

// ---- Records nested in answers ----

struct Unit {
  int32_t unit_id = 0;  // below 100 a pilot, 100 and above a robot
  int32_t level = 0;
  int32_t point = 0;    // pieces held
  int32_t skin_id = 0;  // item id of the selected skin
  int32_t trophy = 0;
  int32_t highest_trophy = 0;
  int32_t trophy_reward_step = 0;
  int32_t play_count = 0;
  int32_t win_count = 0;
  int32_t kill_count = 0;
  bool operator==(const Unit&) const = default;
};

struct Item {
  int32_t item_id = 0;  // ItemTable id
  int32_t count = 0;
  bool operator==(const Item&) const = default;
};

struct Mail {
  int64_t id = 0;
  // Plain text, or a language template "{{key,arg0,arg1,...}}".
  std::optional<std::string> title;
  std::optional<std::string> content;
  int32_t item_id = 0;
  int32_t item_count = 0;
  DateTime expire_date;  // server clock
  bool operator==(const Mail&) const = default;
};

struct Quest {
  int32_t type = 0;  // 0 the repeating list, any other value the season list
  int32_t quest_id = 0;
  int32_t is_premium = 0;  // non-zero: a quest of the premium pass track
  int32_t count = 0;       // progress so far
  int32_t target_count = 0;
  bool operator==(const Quest&) const = default;
};

struct UpdatedQuest : Quest {
  int32_t added = 0;  // progress added by the match just reported
  bool operator==(const UpdatedQuest&) const = default;
};

struct TrophyUpdate {
  int32_t unit_id = 0;
  int32_t previous_trophy = 0;
  int32_t trophy = 0;
  bool operator==(const TrophyUpdate&) const = default;
};

// ---- Bases ----

// Every request class derives from it and names its path in URL; URL is never written to JSON.
struct BaseRequest {
  static constexpr std::string_view URL = "";
};

// Every response class derives from it. `result` starts as UnknownError, so that an answer
// without `result` counts as that failure.
struct BaseResponse {
  Result result = Result::UnknownError;
};

// ---- Requests ----

struct RequestCheckVersion : BaseRequest {
  static constexpr std::string_view URL = "/checkVersion";
  std::optional<std::string> platform;  // "android"
  std::optional<std::string> version;   // the application's version text
};

// Exactly one of the social_* members holds the account id; the others stay none and are left out.
struct RequestLogin : BaseRequest {
  static constexpr std::string_view URL = "/login";
  std::optional<std::string> platform;
  std::optional<std::string> version;
  std::optional<std::string> social_guest;
  std::optional<std::string> social_google;
  std::optional<std::string> social_facebook;
  std::optional<std::string> social_sign_with_apple;
};

struct RequestRefreshToken : BaseRequest {
  static constexpr std::string_view URL = "/refreshToken";
};

struct RequestChangeName : BaseRequest {
  static constexpr std::string_view URL = "/changeName";
  std::optional<std::string> user_name;
};

struct RequestTutorialComplete : BaseRequest {
  static constexpr std::string_view URL = "/tutorialComplete";
  int32_t selected_robot = 0;
};

struct RequestRefreshLobby : BaseRequest {
  static constexpr std::string_view URL = "/refreshLobby";
};

struct RequestUnitSelect : BaseRequest {
  static constexpr std::string_view URL = "/unitSelect";
  int32_t unit_id = 0;
};

struct RequestUnitSkinSelect : BaseRequest {
  static constexpr std::string_view URL = "/unitSkinSelect";
  int32_t unit_id = 0;
  int32_t skin_id = 0;  // skin item id
};

struct RequestUnitLevelUp : BaseRequest {
  static constexpr std::string_view URL = "/unitLevelUp";
  int32_t unit_id = 0;
};

struct RequestBuyNormalItem : BaseRequest {
  static constexpr std::string_view URL = "/buyNormalItem";
  int32_t shop_id = 0;  // ShopTable id
};

struct RequestTrophyReward : BaseRequest {
  static constexpr std::string_view URL = "/trophyReward";
  int32_t unit_id = 0;  // the reward track: a unit id, or -1 for the account track
  int32_t step = 0;
};

struct RequestKPassReward : BaseRequest {
  static constexpr std::string_view URL = "/kpassReward";
  int32_t type = 0;  // 1 the premium track, 0 the free track
  int32_t step = 0;
};

struct RequestKPassActivatePremium : BaseRequest {
  static constexpr std::string_view URL = "/kpassActivatePremium";
};

struct RequestKPassSkipStep : BaseRequest {
  static constexpr std::string_view URL = "/kpassSkipStep";
};

struct RequestMailReceive : BaseRequest {
  static constexpr std::string_view URL = "/mailReceive";
  int64_t id = 0;
};

struct RequestMailReceiveAll : BaseRequest {
  static constexpr std::string_view URL = "/mailReceiveAll";
};

struct RequestIngameStart : BaseRequest {
  static constexpr std::string_view URL = "/ingameStart";
};

struct RequestIngameFinish : BaseRequest {
  static constexpr std::string_view URL = "/ingameFinish";
  std::optional<std::string> play_token;
  int32_t rank = 0;  // final rank, 1 best
  int32_t kill_count = 0;
  int32_t total_damage = 0;
  int32_t used_healkit_count = 0;
  int32_t pilot_power_level = 0;
  int32_t robot_power_level = 0;
  int32_t shield_level = 0;
};

// ---- Responses ----

struct ResponseCheckVersion : BaseResponse {
  std::optional<std::string> redirect_url;
  std::optional<std::string> market_url;
};

struct ResponseLogin : BaseResponse {
  DateTime time;  // the server's clock
  std::optional<std::string> user_tag;
  std::optional<std::string> user_name;
  int32_t gold = 0;
  int32_t diamond = 0;
  std::vector<Unit> units;
  std::vector<Item> items;
  int32_t selected_pilot = 0;  // unit id, 0 = none
  int32_t selected_robot = 0;
  int32_t total_highest_trophy = 0;
  int32_t trophy_reward_step = 0;
};

struct ResponseChangeName : BaseResponse {};

struct ResponseItem : BaseResponse {
  std::vector<Item> items;
};

struct ResponseMailReceiveAll : ResponseItem {
  std::optional<std::vector<Mail>> mails;
};

struct ResponseIngameStart : BaseResponse {
  // Trophy change by final rank; element 0 is rank 1.
  std::optional<std::vector<int32_t>> robot_trophies;
  std::optional<std::vector<int32_t>> pilot_trophies;
  std::optional<std::string> play_token;
};

struct ResponseIngameFinish : BaseResponse {
  std::vector<Item> items;
  std::optional<std::vector<UpdatedQuest>> updated_quests;
};

struct ResponseRefreshLobby : BaseResponse {
  std::optional<std::vector<Mail>> mails;
  int32_t season = 0;  // below 1: no season
  DateTime season_end_time;
  int32_t kpass_premium_activated = 0;  // 1: the premium track is bought
  int32_t kpass_level = 0;
  int32_t kpass_point = 0;
  int32_t kpass_premium_reward_step = 0;
  int32_t kpass_free_reward_step = 0;
  DateTime kpass_quest_next_refresh_short;  // next renewal of the repeating quest list
  DateTime kpass_quest_next_refresh_long;   // next renewal of the season quest list
  std::optional<std::vector<Quest>> kpass_quests;
  int32_t last_season = 0;  // non-zero: a season ended since the last look
  std::optional<std::vector<TrophyUpdate>> last_season_updated_trophies;
};

// ---- Encoding ----

// Any message (request, response or nested record) as its JSON text.
template <class T>
std::string WriteJson(const T& message);

// The request as its JSON body text: members in declaration order, nulls left out.
template <class TReq>
std::string WriteRequest(const TReq& request) {
  return WriteJson(request);
}

// Decodes any message (request, response or nested record) from its JSON text: Success when it
// fits, else UnknownError or ParseError as for ReadResponse below.
template <class T>
Result ReadJson(std::string_view body, T& out);

// Decodes `body` into `out` and returns out.result, or the class of the failure:
//  - text that is not well-formed JSON, an empty body, or JSON null: UnknownError;
//  - well-formed JSON of the wrong shape (an array or scalar where an object belongs) or a member
//    that cannot be converted (wrong JSON type, null number, out of range, bad date-time):
//    ParseError;
//  - an object without `result` decodes and keeps the preset UnknownError.
// On a failure out.result is set to the returned code; the other members hold whatever was
// decoded before it.
template <class TRes>
Result ReadResponse(std::string_view body, TRes& out);

}  // namespace Krothals::JsonStructs
