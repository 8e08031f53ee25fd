#include "JsonStructs.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

namespace Krothals::JsonStructs {

std::string ResultName(Result result) {
  switch (result) {
    case Result::Success: return "Success";
    case Result::UpdateRequired: return "UpdateRequired";
    case Result::UserNameIsEmpty: return "UserNameIsEmpty";
    case Result::UserNameIsTooLong: return "UserNameIsTooLong";
    case Result::InsufficientDiamond: return "InsufficientDiamond";
    case Result::InsufficientGold: return "InsufficientGold";
    case Result::InsufficientPiece: return "InsufficientPiece";
    case Result::InsufficientItem: return "InsufficientItem";
    case Result::ItemAlreadyExists: return "ItemAlreadyExists";
    case Result::MailExpired: return "MailExpired";
    case Result::InvalidPlayToken: return "InvalidPlayToken";
    case Result::UserBanned: return "UserBanned";
    case Result::InvalidSeq: return "InvalidSeq";
    case Result::InvalidSession: return "InvalidSession";
    case Result::NoUserExists: return "NoUserExists";
    case Result::InvalidParameter: return "InvalidParameter";
    case Result::MissingParameter: return "MissingParameter";
    case Result::DBError: return "DBError";
    case Result::InternalError: return "InternalError";
    case Result::UnknownError: return "UnknownError";
    case Result::NetworkError: return "NetworkError";
    case Result::HttpError: return "HttpError";
    case Result::ParseError: return "ParseError";
  }
  return std::to_string(static_cast<int32_t>(result));
}

namespace {

using Json = nlohmann::ordered_json;

// ---- The member lists, shared by the writer and the reader ----
//
// Fields(message, visit) calls visit(name, member) for every member in declaration order, base
// class members first. `message` may be const (writing) or not (reading).

template <class S, class T>
concept Message = std::is_same_v<std::remove_const_t<S>, T>;

// `s` as its base class B, keeping its constness.
template <class B, class S>
auto& AsBase(S& s) {
  if constexpr (std::is_const_v<S>)
    return static_cast<const B&>(s);
  else
    return static_cast<B&>(s);
}

template <Message<Unit> S, class V>
void Fields(S& s, V&& v) {
  v("unit_id", s.unit_id);
  v("level", s.level);
  v("point", s.point);
  v("skin_id", s.skin_id);
  v("trophy", s.trophy);
  v("highest_trophy", s.highest_trophy);
  v("trophy_reward_step", s.trophy_reward_step);
  v("play_count", s.play_count);
  v("win_count", s.win_count);
  v("kill_count", s.kill_count);
}
template <Message<Item> S, class V>
void Fields(S& s, V&& v) {
  v("item_id", s.item_id);
  v("count", s.count);
}
template <Message<Mail> S, class V>
void Fields(S& s, V&& v) {
  v("id", s.id);
  v("title", s.title);
  v("content", s.content);
  v("item_id", s.item_id);
  v("item_count", s.item_count);
  v("expire_date", s.expire_date);
}
template <Message<Quest> S, class V>
void Fields(S& s, V&& v) {
  v("type", s.type);
  v("quest_id", s.quest_id);
  v("is_premium", s.is_premium);
  v("count", s.count);
  v("target_count", s.target_count);
}
template <Message<UpdatedQuest> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<Quest>(s), v);
  v("added", s.added);
}
template <Message<TrophyUpdate> S, class V>
void Fields(S& s, V&& v) {
  v("unit_id", s.unit_id);
  v("previous_trophy", s.previous_trophy);
  v("trophy", s.trophy);
}

// Requests without members.
template <class S, class V>
  requires(Message<S, RequestRefreshToken> || Message<S, RequestRefreshLobby> ||
           Message<S, RequestKPassActivatePremium> || Message<S, RequestKPassSkipStep> ||
           Message<S, RequestMailReceiveAll> || Message<S, RequestIngameStart>)
void Fields(S&, V&&) {}

template <Message<RequestCheckVersion> S, class V>
void Fields(S& s, V&& v) {
  v("platform", s.platform);
  v("version", s.version);
}
template <Message<RequestLogin> S, class V>
void Fields(S& s, V&& v) {
  v("platform", s.platform);
  v("version", s.version);
  v("social_guest", s.social_guest);
  v("social_google", s.social_google);
  v("social_facebook", s.social_facebook);
  v("social_sign_with_apple", s.social_sign_with_apple);
}
template <Message<RequestChangeName> S, class V>
void Fields(S& s, V&& v) {
  v("user_name", s.user_name);
}
template <Message<RequestTutorialComplete> S, class V>
void Fields(S& s, V&& v) {
  v("selected_robot", s.selected_robot);
}
template <class S, class V>
  requires(Message<S, RequestUnitSelect> || Message<S, RequestUnitLevelUp>)
void Fields(S& s, V&& v) {
  v("unit_id", s.unit_id);
}
template <Message<RequestUnitSkinSelect> S, class V>
void Fields(S& s, V&& v) {
  v("unit_id", s.unit_id);
  v("skin_id", s.skin_id);
}
template <Message<RequestBuyNormalItem> S, class V>
void Fields(S& s, V&& v) {
  v("shop_id", s.shop_id);
}
template <Message<RequestTrophyReward> S, class V>
void Fields(S& s, V&& v) {
  v("unit_id", s.unit_id);
  v("step", s.step);
}
template <Message<RequestKPassReward> S, class V>
void Fields(S& s, V&& v) {
  v("type", s.type);
  v("step", s.step);
}
template <Message<RequestMailReceive> S, class V>
void Fields(S& s, V&& v) {
  v("id", s.id);
}
template <Message<RequestIngameFinish> S, class V>
void Fields(S& s, V&& v) {
  v("play_token", s.play_token);
  v("rank", s.rank);
  v("kill_count", s.kill_count);
  v("total_damage", s.total_damage);
  v("used_healkit_count", s.used_healkit_count);
  v("pilot_power_level", s.pilot_power_level);
  v("robot_power_level", s.robot_power_level);
  v("shield_level", s.shield_level);
}

template <class S, class V>
  requires(Message<S, BaseResponse> || Message<S, ResponseChangeName>)
void Fields(S& s, V&& v) {
  v("result", AsBase<BaseResponse>(s).result);
}
template <Message<ResponseCheckVersion> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("redirect_url", s.redirect_url);
  v("market_url", s.market_url);
}
template <Message<ResponseLogin> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("time", s.time);
  v("user_tag", s.user_tag);
  v("user_name", s.user_name);
  v("gold", s.gold);
  v("diamond", s.diamond);
  v("units", s.units);
  v("items", s.items);
  v("selected_pilot", s.selected_pilot);
  v("selected_robot", s.selected_robot);
  v("total_highest_trophy", s.total_highest_trophy);
  v("trophy_reward_step", s.trophy_reward_step);
}
template <Message<ResponseItem> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("items", s.items);
}
template <Message<ResponseMailReceiveAll> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<ResponseItem>(s), v);
  v("mails", s.mails);
}
template <Message<ResponseIngameStart> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("robot_trophies", s.robot_trophies);
  v("pilot_trophies", s.pilot_trophies);
  v("play_token", s.play_token);
}
template <Message<ResponseIngameFinish> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("items", s.items);
  v("updated_quests", s.updated_quests);
}
template <Message<ResponseRefreshLobby> S, class V>
void Fields(S& s, V&& v) {
  Fields(AsBase<BaseResponse>(s), v);
  v("mails", s.mails);
  v("season", s.season);
  v("season_end_time", s.season_end_time);
  v("kpass_premium_activated", s.kpass_premium_activated);
  v("kpass_level", s.kpass_level);
  v("kpass_point", s.kpass_point);
  v("kpass_premium_reward_step", s.kpass_premium_reward_step);
  v("kpass_free_reward_step", s.kpass_free_reward_step);
  v("kpass_quest_next_refresh_short", s.kpass_quest_next_refresh_short);
  v("kpass_quest_next_refresh_long", s.kpass_quest_next_refresh_long);
  v("kpass_quests", s.kpass_quests);
  v("last_season", s.last_season);
  v("last_season_updated_trophies", s.last_season_updated_trophies);
}

// ---- Writing ----

template <class T>
Json ToJson(const T& message);
template <class T>
  requires std::is_class_v<T>
Json ToJsonValue(const T& record);

Json ToJsonValue(int32_t value) { return value; }
Json ToJsonValue(int64_t value) { return value; }
Json ToJsonValue(const std::string& value) { return value; }
Json ToJsonValue(Result value) { return static_cast<int32_t>(value); }
Json ToJsonValue(const DateTime& value) { return value.ToString(); }
template <class T>
Json ToJsonValue(const std::vector<T>& values) {
  Json array = Json::array();
  for (const T& value : values) array.push_back(ToJsonValue(value));
  return array;
}
template <class T>
  requires std::is_class_v<T>
Json ToJsonValue(const T& record) {
  return ToJson(record);
}

struct Writer {
  Json& object;

  template <class T>
  void operator()(const char* name, const std::optional<T>& value) {
    if (value) object[name] = ToJsonValue(*value);
  }
  template <class T>
  void operator()(const char* name, const T& value) {
    object[name] = ToJsonValue(value);
  }
};

template <class T>
Json ToJson(const T& message) {
  Json object = Json::object();
  Fields(message, Writer{object});
  return object;
}

// ---- Reading ----

// A member that does not fit its type; turned into ParseError at the top.
struct DecodeError {};

template <class T>
void FromJson(const Json& json, T& message);
template <class T>
  requires std::is_class_v<T>
void FromJsonValue(const Json& json, T& record);

template <class Int>
Int ReadInteger(const Json& json) {
  if (json.is_number_unsigned()) {
    auto value = json.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<Int>::max())) throw DecodeError{};
    return static_cast<Int>(value);
  }
  if (json.is_number_integer()) {
    auto value = json.get<int64_t>();
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) throw DecodeError{};
    return static_cast<Int>(value);
  }
  throw DecodeError{};
}

void FromJsonValue(const Json& json, int32_t& out) { out = ReadInteger<int32_t>(json); }
void FromJsonValue(const Json& json, int64_t& out) { out = ReadInteger<int64_t>(json); }
void FromJsonValue(const Json& json, Result& out) { out = static_cast<Result>(ReadInteger<int32_t>(json)); }
void FromJsonValue(const Json& json, std::string& out) {
  if (!json.is_string()) throw DecodeError{};
  out = json.get_ref<const std::string&>();
}
void FromJsonValue(const Json& json, DateTime& out) {
  if (!json.is_string()) throw DecodeError{};
  auto parsed = DateTime::Parse(json.get_ref<const std::string&>());
  if (!parsed) throw DecodeError{};
  out = *parsed;
}
template <class T>
void FromJsonValue(const Json& json, std::vector<T>& out) {
  if (!json.is_array()) throw DecodeError{};
  out.clear();
  out.reserve(json.size());
  for (const Json& element : json) {
    // A null element has no value of T to stand for.
    if (element.is_null()) throw DecodeError{};
    FromJsonValue(element, out.emplace_back());
  }
}
template <class T>
  requires std::is_class_v<T>
void FromJsonValue(const Json& json, T& record) {
  FromJson(json, record);
}

// Members that may be none: texts, records and arrays. JSON null leaves them at their default.
template <class T>
constexpr bool NullMeansAbsent = std::is_class_v<T> && !std::is_same_v<T, DateTime>;

struct Reader {
  const Json& object;

  template <class T>
  void operator()(const char* name, std::optional<T>& member) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return;
    FromJsonValue(*found, member.emplace());
  }
  template <class T>
  void operator()(const char* name, T& member) {
    auto found = object.find(name);
    if (found == object.end()) return;
    if (found->is_null()) {
      if constexpr (NullMeansAbsent<T>)
        return;
      else
        throw DecodeError{};
    }
    FromJsonValue(*found, member);
  }
};

template <class T>
void FromJson(const Json& json, T& message) {
  if (!json.is_object()) throw DecodeError{};
  Fields(message, Reader{json});
}

}  // namespace

template <class T>
std::string WriteJson(const T& message) {
  // Text that is not valid UTF-8 (a name typed on a broken keyboard, say) is written with
  // replacement characters instead of throwing out of the request.
  return ToJson(message).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T>
Result ReadJson(std::string_view body, T& out) {
  Json json = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  // A parse failure yields a discarded value; empty or blank text is one too.
  if (json.is_discarded() || json.is_null()) return Result::UnknownError;
  try {
    FromJson(json, out);
  } catch (const DecodeError&) {
    return Result::ParseError;
  }
  return Result::Success;
}

template <class TRes>
Result ReadResponse(std::string_view body, TRes& out) {
  if (Result decoded = ReadJson(body, out); decoded != Result::Success) out.result = decoded;
  return out.result;
}

// The message classes, written and read through the templates above.
#define KROTHALS_WRITABLE(T)                         \
  template std::string WriteJson<T>(const T&); \
  template Result ReadJson<T>(std::string_view, T&);
#define KROTHALS_READABLE(T) \
  KROTHALS_WRITABLE(T)       \
  template Result ReadResponse<T>(std::string_view, T&);

KROTHALS_WRITABLE(Unit)
KROTHALS_WRITABLE(Item)
KROTHALS_WRITABLE(Mail)
KROTHALS_WRITABLE(Quest)
KROTHALS_WRITABLE(UpdatedQuest)
KROTHALS_WRITABLE(TrophyUpdate)
KROTHALS_WRITABLE(RequestCheckVersion)
KROTHALS_WRITABLE(RequestLogin)
KROTHALS_WRITABLE(RequestRefreshToken)
KROTHALS_WRITABLE(RequestChangeName)
KROTHALS_WRITABLE(RequestTutorialComplete)
KROTHALS_WRITABLE(RequestRefreshLobby)
KROTHALS_WRITABLE(RequestUnitSelect)
KROTHALS_WRITABLE(RequestUnitSkinSelect)
KROTHALS_WRITABLE(RequestUnitLevelUp)
KROTHALS_WRITABLE(RequestBuyNormalItem)
KROTHALS_WRITABLE(RequestTrophyReward)
KROTHALS_WRITABLE(RequestKPassReward)
KROTHALS_WRITABLE(RequestKPassActivatePremium)
KROTHALS_WRITABLE(RequestKPassSkipStep)
KROTHALS_WRITABLE(RequestMailReceive)
KROTHALS_WRITABLE(RequestMailReceiveAll)
KROTHALS_WRITABLE(RequestIngameStart)
KROTHALS_WRITABLE(RequestIngameFinish)
KROTHALS_READABLE(BaseResponse)
KROTHALS_READABLE(ResponseCheckVersion)
KROTHALS_READABLE(ResponseLogin)
KROTHALS_READABLE(ResponseChangeName)
KROTHALS_READABLE(ResponseItem)
KROTHALS_READABLE(ResponseMailReceiveAll)
KROTHALS_READABLE(ResponseIngameStart)
KROTHALS_READABLE(ResponseIngameFinish)
KROTHALS_READABLE(ResponseRefreshLobby)

#undef KROTHALS_READABLE
#undef KROTHALS_WRITABLE

}  // namespace Krothals::JsonStructs
