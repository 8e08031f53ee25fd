#include "DemoAccount.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

#include "app/RegularFile.h"
#include "app/krothals_tables/TableJson.h"
#include "client/server/JsonStructs.h"
#include "client/server/tables/AllTableRows.h"
#include "client/server/tables/LobbyItemType.h"

namespace gameserver {

namespace J = Krothals::JsonStructs;
using J::Result;
using Krothals::DateTime;

namespace {

// Item types of the item table.
constexpr int32_t ItemGold = 1;
constexpr int32_t ItemDiamond = 2;
// Shop pay methods.
constexpr int32_t PayFree = 0;
constexpr int32_t PayGold = 1;
constexpr int32_t PayDiamond = 2;

constexpr int32_t MaxUnitLevel = 15;
constexpr int32_t PremiumPassPriceDiamond = 390;
constexpr int32_t AccountTrack = -1;
constexpr size_t MaxNameLength = 12;  // code points
// Bounds of a reported match (monsters count as kills too), so that the sums below cannot overflow.
constexpr int32_t MaxPlayers = 22;
constexpr int32_t MaxKills = 1000;
// Trophy change by final rank (element 0 is rank 1); ranks past the end get the last element.
constexpr int32_t RobotTrophiesByRank[] = {10, 8, 6, 4, 2, 0, -1, -2, -3, -4};
constexpr int32_t PilotTrophiesByRank[] = {8, 6, 4, 3, 2, 0, -1, -2, -2, -3};

// ---- The data tables, read from their JSON sources: a list of [key, row] pairs ----

struct UnitRow {
  int32_t Id, PieceId, DefaultSkin;
};
struct ItemRow {
  int32_t Id;
  LobbyItemType Type;
  int32_t SubType;
};
struct UpgradeRow {
  int32_t Lv, PiecesPilot, GoldPilot, PiecesRobot, GoldRobot;
};
struct ShopRow {
  int32_t Id, PayMethod, Price, ItemId, ItemCount;
};
struct TrophyRow {
  int32_t Id, Step, Trophy, RewardType, RewardCount;
};
struct PassRow {
  int32_t Step, Season, StepPoint, StepPassCost, FreeRewardId, FreeRewardValue, CashRewardId, CashRewardValue;
};
struct QuestRow {
  int32_t Id, TargetType, TargetCount, RewardKP;
};
struct BoxRow {
  int32_t ItemId, GoldMin, GoldMax, PieceMin, PieceMax;
};

// A table source is some tens of kilobytes; one beyond this is not one.
constexpr uint64_t MaxTableSourceBytes = 64u << 20;

// The rows of `table`'s JSON source, checked as `krothals-tables build` checks them (every member
// of the row class present with its type, no other member); throws naming the file.
std::vector<nlohmann::json> ReadRows(const std::string& dir, const std::string& table) {
  std::string path = dir + "/" + table + ".json";
  const toolinput::FileText file = toolinput::ReadRegularFile(path, MaxTableSourceBytes);
  if (!file.Text) throw std::runtime_error("demo account: " + file.Error);
  nlohmann::json pairs;
  try {
    pairs = TableJson::Parse(*file.Text);
    if (!pairs.is_array()) throw TableJson::BadInput{"not a list of rows"};
    ForEachTableRow([&](auto row) {
      using Row = typename decltype(row)::type;
      if (table == Row::ClassName) (void)TableJson::ReadRows<int32_t, Row>(pairs);
    });
  } catch (const TableJson::BadInput& e) {
    throw std::runtime_error("demo account: " + path + ": " + e.Reason);
  }
  std::vector<nlohmann::json> rows;
  for (const auto& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2 || !pair[1].is_object())
      throw std::runtime_error("demo account: " + path + " holds an entry that is not a [key, row] pair");
    rows.push_back(pair[1]);
  }
  return rows;
}

int32_t Int(const nlohmann::json& row, const char* column) {
  auto found = row.find(column);
  if (found == row.end() || !found->is_number_integer())
    throw std::runtime_error(std::string("demo account: a row lacks the whole number ") + column);
  return found->get<int32_t>();
}

template <class T>
const T* FindRow(const std::vector<T>& rows, std::function<bool(const T&)> match) {
  auto found = std::find_if(rows.begin(), rows.end(), match);
  return found == rows.end() ? nullptr : &*found;
}

size_t CodePoints(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A request body decoded into its class; none when it does not fit.
template <class TReq>
std::optional<TReq> Decode(const std::string& body) {
  TReq request;
  if (J::ReadJson(body, request) != Result::Success) return std::nullopt;
  return request;
}

template <class TRes>
std::string Write(TRes response, Result result) {
  response.result = result;
  return J::WriteJson(response);
}

}  // namespace

struct DemoAccount::State {
  std::mutex mutex;
  std::mt19937_64 tokenSource{std::random_device{}()};

  std::vector<UnitRow> units;
  std::vector<ItemRow> items;
  std::vector<UpgradeRow> upgrades;
  std::vector<ShopRow> shop;
  std::vector<TrophyRow> trophyRoad;
  std::vector<PassRow> pass;
  std::vector<QuestRow> questRows;
  std::vector<BoxRow> boxes;

  // The account.
  std::string sessionToken;  // empty until the first login
  std::string userTag = "DEMO0001";
  std::optional<std::string> userName = "Demo";
  int32_t gold = 1500;
  int32_t diamond = 500;
  std::vector<J::Unit> owned;
  std::map<int32_t, int32_t> ownedItems;  // item id to count: skins and other countable items
  int32_t selectedPilot = 1;
  int32_t selectedRobot = 101;
  int32_t totalHighestTrophy = 0;
  int32_t trophyRewardStep = 0;
  std::vector<J::Mail> mails;
  int64_t nextMailId = 1001;
  int32_t season = 1;
  DateTime seasonEnd;
  int32_t passPremium = 0;
  int32_t passLevel = 0;
  int32_t passPoint = 0;
  int32_t passPremiumStep = 0;
  int32_t passFreeStep = 0;
  std::vector<J::Quest> quests;
  std::string playToken;  // empty: no match started
  bool tutorialRewarded = false;

  explicit State(const std::string& dir) {
    for (const auto& r : ReadRows(dir, "UnitTable"))
      units.push_back({Int(r, "Id"), Int(r, "PieceId"), Int(r, "DefaultSkin")});
    for (const auto& r : ReadRows(dir, "ItemTable"))
      items.push_back({Int(r, "Id"), static_cast<LobbyItemType>(Int(r, "Type")), Int(r, "SubType")});
    for (const auto& r : ReadRows(dir, "UpgradeTable"))
      upgrades.push_back(
          {Int(r, "Lv"), Int(r, "PiecesPilot"), Int(r, "GoldPilot"), Int(r, "PiecesRobot"), Int(r, "GoldRobot")});
    for (const auto& r : ReadRows(dir, "ShopTable"))
      shop.push_back({Int(r, "Id"), Int(r, "PayMethod"), Int(r, "Price"), Int(r, "ItemId"), Int(r, "ItemCount")});
    for (const auto& r : ReadRows(dir, "TrophyLeagueTable"))
      trophyRoad.push_back({Int(r, "Id"), Int(r, "Step"), Int(r, "Trophy"), Int(r, "RewardType"), Int(r, "RewardCount")});
    for (const auto& r : ReadRows(dir, "KrothalPassTable"))
      pass.push_back({Int(r, "Step"), Int(r, "Season"), Int(r, "StepPoint"), Int(r, "StepPassCost"),
                      Int(r, "FreeRewardId"), Int(r, "FreeRewardValue"), Int(r, "CashRewardId"),
                      Int(r, "CashRewardValue")});
    for (const auto& r : ReadRows(dir, "QuestTable"))
      questRows.push_back({Int(r, "Id"), Int(r, "TargetType"), Int(r, "TargetCount"), Int(r, "RewardKP")});
    for (const auto& r : ReadRows(dir, "BoxInfoTable"))
      boxes.push_back({Int(r, "ItemId"), Int(r, "Gold_Min"), Int(r, "Gold_Max"), Int(r, "Piece_Min"), Int(r, "Piece_Max")});

    // Two pilots and two robots, the first of each a little played.
    AddOwnedUnit(1);
    AddOwnedUnit(2);
    AddOwnedUnit(101);
    AddOwnedUnit(102);
    if (auto* medusa = Owned(1)) *medusa = {1, 2, 40, medusa->skin_id, 60, 75, 1, 9, 2, 17};
    if (auto* sharpshooter = Owned(101)) *sharpshooter = {101, 2, 8, sharpshooter->skin_id, 70, 80, 1, 9, 2, 17};
    totalHighestTrophy = TotalTrophy();

    auto now = DateTime::FromSystemClock(std::chrono::system_clock::now());
    seasonEnd = now.Add(std::chrono::hours{24 * 14});
    mails.push_back(Mail("Welcome", "A gift to start with.", ItemGold, 500, now.Add(std::chrono::hours{24 * 7})));
    mails.push_back(Mail("Diamonds", "For the season.", ItemDiamond, 50, now.Add(std::chrono::hours{24 * 3})));
    int32_t slot = 0;
    for (const auto& row : questRows) {
      if (quests.size() == 3) break;
      quests.push_back({slot == 2 ? 1 : 0, row.Id, 0, 0, row.TargetCount});
      ++slot;
    }
  }

  J::Mail Mail(std::string title, std::string content, int32_t itemId, int32_t count, DateTime expires) {
    J::Mail mail;
    mail.id = nextMailId++;
    mail.title = std::move(title);
    mail.content = std::move(content);
    mail.item_id = itemId;
    mail.item_count = count;
    mail.expire_date = expires;
    return mail;
  }

  DateTime Now() const { return DateTime::FromSystemClock(std::chrono::system_clock::now()); }

  const UnitRow* UnitOf(int32_t id) const {
    return FindRow<UnitRow>(units, [&](const UnitRow& r) { return r.Id == id; });
  }
  const ItemRow* ItemOf(int32_t id) const {
    return FindRow<ItemRow>(items, [&](const ItemRow& r) { return r.Id == id; });
  }
  J::Unit* Owned(int32_t id) {
    auto found = std::find_if(owned.begin(), owned.end(), [&](const J::Unit& u) { return u.unit_id == id; });
    return found == owned.end() ? nullptr : &*found;
  }
  int32_t TotalTrophy() const {
    int32_t total = 0;
    for (const auto& unit : owned) total += unit.trophy;
    return total;
  }

  void AddOwnedUnit(int32_t id) {
    const UnitRow* row = UnitOf(id);
    if (!row || Owned(id)) return;
    J::Unit unit;
    unit.unit_id = id;
    unit.level = 1;
    unit.skin_id = row->DefaultSkin;
    owned.push_back(unit);
    ownedItems[row->DefaultSkin] = 1;
  }

  // Applies one granted item to the account and appends what the client receives to `out`;
  // a box is opened at once into its contents.
  void Grant(int32_t itemId, int32_t count, std::vector<J::Item>& out) {
    const ItemRow* item = ItemOf(itemId);
    if (!item) return;
    switch (item->Type) {
      case LobbyItemType::Gold:
        gold += count;
        break;
      case LobbyItemType::Diamond:
        diamond += count;
        break;
      case LobbyItemType::Unit:
        AddOwnedUnit(item->SubType);
        break;
      case LobbyItemType::UnitPiece:
        if (auto* unit = Owned(item->SubType)) unit->point += count;
        break;
      case LobbyItemType::Skin:
        ownedItems[itemId] = 1;
        break;
      case LobbyItemType::Box:
        if (auto* box = FindRow<BoxRow>(boxes, [&](const BoxRow& b) { return b.ItemId == itemId; })) {
          for (int32_t i = 0; i < std::max(count, 1); ++i) {
            Grant(ItemGold, (box->GoldMin + box->GoldMax) / 2, out);
            if (const UnitRow* robot = UnitOf(selectedRobot)) Grant(robot->PieceId, box->PieceMin, out);
          }
        }
        return;
      default:
        ownedItems[itemId] += count;
        break;
    }
    out.push_back({itemId, count});
  }

  const PassRow* PassStep(int32_t step) const {
    return FindRow<PassRow>(pass, [&](const PassRow& r) { return r.Season == season && r.Step == step; });
  }
  int32_t LastPassStep() const {
    int32_t last = 0;
    for (const auto& r : pass)
      if (r.Season == season) last = std::max(last, r.Step);
    return last;
  }
  // Adds pass points and climbs the steps they pay for.
  void AddPassPoints(int32_t points) {
    passPoint += points;
    while (true) {
      const PassRow* next = PassStep(passLevel + 1);
      // Beyond the last step the repeat step's points count again and again.
      if (!next) next = PassStep(LastPassStep());
      if (!next || next->StepPoint <= 0 || passPoint < next->StepPoint) break;
      passPoint -= next->StepPoint;
      ++passLevel;
    }
  }

  J::ResponseLogin LoginAnswer() const {
    J::ResponseLogin login;
    login.time = Now();
    login.user_tag = userTag;
    login.user_name = userName;
    login.gold = gold;
    login.diamond = diamond;
    login.units = owned;
    for (const auto& [id, count] : ownedItems) login.items.push_back({id, count});
    login.selected_pilot = selectedPilot;
    login.selected_robot = selectedRobot;
    login.total_highest_trophy = totalHighestTrophy;
    login.trophy_reward_step = trophyRewardStep;
    return login;
  }

  J::ResponseRefreshLobby LobbyAnswer() const {
    J::ResponseRefreshLobby lobby;
    lobby.mails = mails;
    lobby.season = season;
    lobby.season_end_time = seasonEnd;
    lobby.kpass_premium_activated = passPremium;
    lobby.kpass_level = passLevel;
    lobby.kpass_point = passPoint;
    lobby.kpass_premium_reward_step = passPremiumStep;
    lobby.kpass_free_reward_step = passFreeStep;
    auto now = Now();
    auto sinceMidnight = now.Time() - std::chrono::floor<std::chrono::days>(now.Time());
    lobby.kpass_quest_next_refresh_short = now.Add(std::chrono::hours{24} - sinceMidnight);
    lobby.kpass_quest_next_refresh_long = seasonEnd;
    lobby.kpass_quests = quests;
    return lobby;
  }

  std::string NewToken() {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string token = "demo-";
    for (int i = 0; i < 2; ++i) {
      uint64_t bits = tokenSource();
      for (int nibble = 0; nibble < 16; ++nibble, bits >>= 4) token += Hex[bits & 0xF];
    }
    return token;
  }

  std::optional<DemoAnswer> Handle(const std::string& path, const std::string& body,
                                   const std::optional<std::string>& token);
};

std::optional<DemoAnswer> DemoAccount::State::Handle(const std::string& path, const std::string& body,
                                                     const std::optional<std::string>& token) {
  const J::BaseResponse base;
  if (path == J::RequestCheckVersion::URL) {
    if (!Decode<J::RequestCheckVersion>(body)) return DemoAnswer{Write(base, Result::InvalidParameter), {}};
    return DemoAnswer{Write(J::ResponseCheckVersion{}, Result::Success), {}};
  }
  if (path == J::RequestLogin::URL) {
    auto request = Decode<J::RequestLogin>(body);
    if (!request) return DemoAnswer{Write(base, Result::InvalidParameter), {}};
    int accounts = request->social_guest.has_value() + request->social_google.has_value() +
                   request->social_facebook.has_value() + request->social_sign_with_apple.has_value();
    if (accounts != 1) return DemoAnswer{Write(base, Result::MissingParameter), {}};
    sessionToken = NewToken();
    return DemoAnswer{Write(LoginAnswer(), Result::Success), sessionToken};
  }

  static const std::vector<std::string_view> paths = {
      J::RequestRefreshToken::URL,    J::RequestChangeName::URL,   J::RequestTutorialComplete::URL,
      J::RequestRefreshLobby::URL,    J::RequestUnitSelect::URL,   J::RequestUnitSkinSelect::URL,
      J::RequestUnitLevelUp::URL,     J::RequestBuyNormalItem::URL, J::RequestTrophyReward::URL,
      J::RequestKPassReward::URL,     J::RequestKPassActivatePremium::URL, J::RequestKPassSkipStep::URL,
      J::RequestMailReceive::URL,     J::RequestMailReceiveAll::URL, J::RequestIngameStart::URL,
      J::RequestIngameFinish::URL};
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) return std::nullopt;
  if (sessionToken.empty() || token != sessionToken) return DemoAnswer{Write(base, Result::InvalidSession), {}};

  auto invalid = [&] { return DemoAnswer{Write(base, Result::InvalidParameter), {}}; };

  if (path == J::RequestRefreshToken::URL) {
    sessionToken = NewToken();
    return DemoAnswer{Write(J::ResponseItem{}, Result::Success), sessionToken};
  }
  if (path == J::RequestChangeName::URL) {
    auto request = Decode<J::RequestChangeName>(body);
    if (!request) return invalid();
    if (!request->user_name || request->user_name->empty())
      return DemoAnswer{Write(J::ResponseChangeName{}, Result::UserNameIsEmpty), {}};
    if (CodePoints(*request->user_name) > MaxNameLength)
      return DemoAnswer{Write(J::ResponseChangeName{}, Result::UserNameIsTooLong), {}};
    userName = request->user_name;
    return DemoAnswer{Write(J::ResponseChangeName{}, Result::Success), {}};
  }
  if (path == J::RequestTutorialComplete::URL) {
    auto request = Decode<J::RequestTutorialComplete>(body);
    if (!request) return invalid();
    if (request->selected_robot >= 100 && Owned(request->selected_robot)) selectedRobot = request->selected_robot;
    J::ResponseItem answer;
    if (!tutorialRewarded) {
      tutorialRewarded = true;
      Grant(ItemGold, 100, answer.items);
    }
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestRefreshLobby::URL) {
    if (!Decode<J::RequestRefreshLobby>(body)) return invalid();
    return DemoAnswer{Write(LobbyAnswer(), Result::Success), {}};
  }
  if (path == J::RequestUnitSelect::URL) {
    auto request = Decode<J::RequestUnitSelect>(body);
    if (!request || !Owned(request->unit_id)) return invalid();
    (request->unit_id < 100 ? selectedPilot : selectedRobot) = request->unit_id;
    return DemoAnswer{Write(base, Result::Success), {}};
  }
  if (path == J::RequestUnitSkinSelect::URL) {
    auto request = Decode<J::RequestUnitSkinSelect>(body);
    if (!request) return invalid();
    J::Unit* unit = Owned(request->unit_id);
    const ItemRow* skin = ItemOf(request->skin_id);
    if (!unit || !skin || skin->Type != LobbyItemType::Skin || skin->SubType != unit->unit_id) return invalid();
    if (!ownedItems.contains(request->skin_id)) return DemoAnswer{Write(base, Result::InsufficientItem), {}};
    unit->skin_id = request->skin_id;
    return DemoAnswer{Write(base, Result::Success), {}};
  }
  if (path == J::RequestUnitLevelUp::URL) {
    auto request = Decode<J::RequestUnitLevelUp>(body);
    if (!request) return invalid();
    J::Unit* unit = Owned(request->unit_id);
    if (!unit || unit->level >= MaxUnitLevel) return invalid();
    const UpgradeRow* row = FindRow<UpgradeRow>(upgrades, [&](const UpgradeRow& r) { return r.Lv == unit->level + 1; });
    if (!row) return invalid();
    bool pilot = unit->unit_id < 100;
    int32_t pieces = pilot ? row->PiecesPilot : row->PiecesRobot;
    int32_t cost = pilot ? row->GoldPilot : row->GoldRobot;
    if (unit->point < pieces) return DemoAnswer{Write(base, Result::InsufficientPiece), {}};
    if (gold < cost) return DemoAnswer{Write(base, Result::InsufficientGold), {}};
    unit->point -= pieces;
    gold -= cost;
    ++unit->level;
    return DemoAnswer{Write(base, Result::Success), {}};
  }
  if (path == J::RequestBuyNormalItem::URL) {
    auto request = Decode<J::RequestBuyNormalItem>(body);
    if (!request) return invalid();
    const ShopRow* row = FindRow<ShopRow>(shop, [&](const ShopRow& r) { return r.Id == request->shop_id; });
    const ItemRow* item = row ? ItemOf(row->ItemId) : nullptr;
    if (!item || (row->PayMethod != PayFree && row->PayMethod != PayGold && row->PayMethod != PayDiamond))
      return invalid();
    if (item->Type == LobbyItemType::Skin && ownedItems.contains(row->ItemId))
      return DemoAnswer{Write(J::ResponseItem{}, Result::ItemAlreadyExists), {}};
    if (row->PayMethod == PayGold && gold < row->Price)
      return DemoAnswer{Write(J::ResponseItem{}, Result::InsufficientGold), {}};
    if (row->PayMethod == PayDiamond && diamond < row->Price)
      return DemoAnswer{Write(J::ResponseItem{}, Result::InsufficientDiamond), {}};
    if (row->PayMethod == PayGold) gold -= row->Price;
    if (row->PayMethod == PayDiamond) diamond -= row->Price;
    J::ResponseItem answer;
    Grant(row->ItemId, row->ItemCount, answer.items);
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestTrophyReward::URL) {
    auto request = Decode<J::RequestTrophyReward>(body);
    if (!request) return invalid();
    J::Unit* unit = request->unit_id == AccountTrack ? nullptr : Owned(request->unit_id);
    if (request->unit_id != AccountTrack && !unit) return invalid();
    int32_t& claimed = unit ? unit->trophy_reward_step : trophyRewardStep;
    int32_t highest = unit ? unit->highest_trophy : totalHighestTrophy;
    const TrophyRow* row = FindRow<TrophyRow>(
        trophyRoad, [&](const TrophyRow& r) { return r.Id == request->unit_id && r.Step == request->step; });
    // Only the next step of the track, once its trophies are reached.
    if (!row || request->step != claimed + 1 || highest < row->Trophy) return invalid();
    claimed = request->step;
    J::ResponseItem answer;
    Grant(row->RewardType, row->RewardCount, answer.items);
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestKPassReward::URL) {
    auto request = Decode<J::RequestKPassReward>(body);
    if (!request || (request->type != 0 && request->type != 1)) return invalid();
    bool premium = request->type == 1;
    int32_t& claimed = premium ? passPremiumStep : passFreeStep;
    if ((premium && passPremium != 1) || request->step <= claimed || request->step > passLevel) return invalid();
    // Past the last step only the free track pays, with the repeat step's reward.
    const PassRow* row = PassStep(request->step);
    if (!row && !premium && request->step > LastPassStep()) row = PassStep(LastPassStep());
    if (!row) return invalid();
    claimed = request->step;
    J::ResponseItem answer;
    int32_t rewardId = premium ? row->CashRewardId : row->FreeRewardId;
    if (rewardId >= 0) Grant(rewardId, premium ? row->CashRewardValue : row->FreeRewardValue, answer.items);
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestKPassActivatePremium::URL) {
    if (!Decode<J::RequestKPassActivatePremium>(body)) return invalid();
    if (passPremium == 1) return DemoAnswer{Write(base, Result::ItemAlreadyExists), {}};
    if (diamond < PremiumPassPriceDiamond) return DemoAnswer{Write(base, Result::InsufficientDiamond), {}};
    diamond -= PremiumPassPriceDiamond;
    passPremium = 1;
    return DemoAnswer{Write(base, Result::Success), {}};
  }
  if (path == J::RequestKPassSkipStep::URL) {
    if (!Decode<J::RequestKPassSkipStep>(body)) return invalid();
    // The skip price stands on the step reached (the first step's when none is reached yet).
    const PassRow* row = PassStep(passLevel);
    if (!row) row = PassStep(passLevel + 1);
    int32_t cost = row ? row->StepPassCost : 0;
    if (diamond < cost) return DemoAnswer{Write(base, Result::InsufficientDiamond), {}};
    diamond -= cost;
    ++passLevel;
    passPoint = 0;
    return DemoAnswer{Write(base, Result::Success), {}};
  }
  if (path == J::RequestMailReceive::URL) {
    auto request = Decode<J::RequestMailReceive>(body);
    if (!request) return invalid();
    auto mail = std::find_if(mails.begin(), mails.end(), [&](const J::Mail& m) { return m.id == request->id; });
    if (mail == mails.end()) return invalid();
    J::ResponseItem answer;
    bool expired = mail->expire_date < Now();
    if (!expired) Grant(mail->item_id, mail->item_count, answer.items);
    mails.erase(mail);
    return DemoAnswer{Write(answer, expired ? Result::MailExpired : Result::Success), {}};
  }
  if (path == J::RequestMailReceiveAll::URL) {
    if (!Decode<J::RequestMailReceiveAll>(body)) return invalid();
    J::ResponseMailReceiveAll answer;
    auto now = Now();
    for (const auto& mail : mails)
      if (mail.expire_date >= now) Grant(mail.item_id, mail.item_count, answer.items);
    mails.clear();
    answer.mails = mails;
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestIngameStart::URL) {
    if (!Decode<J::RequestIngameStart>(body)) return invalid();
    playToken = "match-" + NewToken().substr(5);
    J::ResponseIngameStart answer;
    answer.robot_trophies = std::vector<int32_t>(std::begin(RobotTrophiesByRank), std::end(RobotTrophiesByRank));
    answer.pilot_trophies = std::vector<int32_t>(std::begin(PilotTrophiesByRank), std::end(PilotTrophiesByRank));
    answer.play_token = playToken;
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  if (path == J::RequestIngameFinish::URL) {
    auto request = Decode<J::RequestIngameFinish>(body);
    if (!request || request->rank < 1 || request->rank > MaxPlayers || request->kill_count < 0 ||
        request->kill_count > MaxKills)
      return invalid();
    if (playToken.empty() || request->play_token != playToken)
      return DemoAnswer{Write(J::ResponseIngameFinish{}, Result::InvalidPlayToken), {}};
    playToken.clear();

    size_t place = std::min<size_t>(static_cast<size_t>(request->rank) - 1, std::size(RobotTrophiesByRank) - 1);
    for (int32_t id : {selectedPilot, selectedRobot}) {
      J::Unit* unit = Owned(id);
      if (!unit) continue;
      ++unit->play_count;
      unit->kill_count += request->kill_count;
      if (request->rank == 1) ++unit->win_count;
      unit->trophy = std::max(0, unit->trophy + (id < 100 ? PilotTrophiesByRank[place] : RobotTrophiesByRank[place]));
      unit->highest_trophy = std::max(unit->highest_trophy, unit->trophy);
    }
    totalHighestTrophy = std::max(totalHighestTrophy, TotalTrophy());

    J::ResponseIngameFinish answer;
    Grant(ItemGold, std::max(10, 60 - 5 * (request->rank - 1)) + 5 * request->kill_count, answer.items);

    // Quest progress by target: 1 matches played, 2 kills, 3 wins, 4 damage dealt.
    std::vector<J::UpdatedQuest> updated;
    for (auto& quest : quests) {
      const QuestRow* row = FindRow<QuestRow>(questRows, [&](const QuestRow& r) { return r.Id == quest.quest_id; });
      if (!row) continue;
      int32_t added = row->TargetType == 1   ? 1
                      : row->TargetType == 2 ? request->kill_count
                      : row->TargetType == 3 ? (request->rank == 1 ? 1 : 0)
                      : row->TargetType == 4 ? std::max(0, request->total_damage)
                                             : 0;
      if (added == 0) continue;
      bool wasDone = quest.count >= row->TargetCount;
      quest.count = static_cast<int32_t>(std::min<int64_t>(int64_t{quest.count} + added, row->TargetCount));
      if (!wasDone && quest.count >= row->TargetCount) AddPassPoints(row->RewardKP);
      J::UpdatedQuest entry;
      static_cast<J::Quest&>(entry) = quest;
      entry.added = added;
      updated.push_back(entry);
    }
    answer.updated_quests = std::move(updated);
    return DemoAnswer{Write(answer, Result::Success), {}};
  }
  return std::nullopt;
}

DemoAccount::DemoAccount(const std::string& tablesDir) : state(std::make_unique<State>(tablesDir)) {}

DemoAccount::~DemoAccount() = default;

std::optional<DemoAnswer> DemoAccount::Answer(const std::string& path, const std::string& body,
                                              const std::optional<std::string>& token) {
  std::lock_guard lock(state->mutex);
  return state->Handle(path, body, token);
}

}  // namespace gameserver
