/*
 * Applies server answers and local actions to the static account state. Currency changes made here
 * go through SetGold and SetDiamond, which raise their event on a drop, and changes of the trophy
 * total go through SetTrophy, which detects a league rise. A unit is found by a linear search for
 * its id, and its kind is derived from that id. ApplyLogin has to fill UnitDatas before it sums
 * the trophies and restores the selection, and ApplyIngameStart stores the arrays that the rank
 * lookups read later.
 */
#include "client/server/UserData.h"

#include <algorithm>
#include <chrono>

#include "client/server/AnalyticsManager.h"
#include "client/server/Constants.h"
#include "client/server/LanguageManager.h"
#include "client/server/TableManager.h"
#include "client/server/TextFormat.h"
#include "client/server/Utilities.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/services/Analytics.h"

namespace Krothals {

namespace {

// The road of the account in TrophyLeagueTable.
constexpr int32_t kAccountRoad = -1;
// ApplyIngameFinish compares item ids with this directly, whereas ReceiveItem goes by the item
// type.
constexpr int32_t kGoldItemId = 1;

// Skips `send` when there is no AnalyticsManager, so the account methods also work without
// analytics.
void WithAnalytics(auto&& send) {
  if (AnalyticsManager* analytics = AnalyticsManager::Instance()) send(*analytics);
}

bool HasUnitRow(int32_t unitId) {
  return TableManager::Instance().UnitTable.Find([&](const ::UnitTable& row) { return row.Id == unitId; }) != nullptr;
}

bool OwnsUnitOfType(UnitType type) {
  return std::any_of(UserData::UnitDatas.begin(), UserData::UnitDatas.end(),
                     [&](const UnitData& unit) { return Utilities::GetUnitType(unit.Id) == type; });
}

std::vector<UnitData*> UnitsOfType(UnitType type) {
  std::vector<UnitData*> units;
  // The loop takes a reference so that the stored pointers address the elements of UnitDatas and
  // not a loop copy.
  for (UnitData& unit : UserData::UnitDatas) {
    if (Utilities::GetUnitType(unit.Id) == type) units.push_back(&unit);
  }
  return units;
}

// Ranks start at 1. With three entries, rank 2 reads index 1, rank 0 is clamped to index 0 and
// rank 9 to index 2. The empty array has to be ruled out first, because `last` would be -1 and
// std::clamp requires its lower bound not to exceed the upper one.
int32_t SessionRewardTrophy(const std::optional<std::vector<int32_t>>& trophies, int32_t rank) {
  if (UserData::IsExcerciseGame || !trophies || trophies->empty()) return 0;
  const int64_t last = static_cast<int64_t>(trophies->size()) - 1;
  const int64_t at = std::clamp<int64_t>(static_cast<int64_t>(rank) - 1, 0, last);
  return (*trophies)[static_cast<size_t>(at)];
}

// ServerTime and SetOffsetByServerTime both read this clock, which makes the offset meaningful. If
// the server says 12:00:05 while this says 12:00:00, the offset is 5 seconds, and later calls of
// ServerTime add it back.
std::chrono::system_clock::time_point LocalNow() {
  if (engine::App* app = engine::App::Current()) return app->Time().UtcNow();
  return std::chrono::system_clock::now();
}

}  // namespace

// ---- Currencies ----

void UserData::SetGold(int32_t value) {
  // The event comes before the store, so a handler can still read the old amount through Gold().
  // On a drop from 100 to 70 it receives 70 and reads 100, which gives the 30 spent. An equal or
  // higher value raises nothing.
  if (value < gold) OnGoldUsed.Invoke(value);
  gold = value;
}

void UserData::SetDiamond(int32_t value) {
  if (value < diamond) OnDiamondUsed.Invoke(value);
  diamond = value;
}

void UserData::AddGold(int32_t value) { SetGold(gold + value); }

bool UserData::UseGold(int32_t value) {
  // An exact balance is enough: 50 gold pays a price of 50 and leaves 0.
  if (gold < value) return false;
  SetGold(gold - value);
  return true;
}

void UserData::AddDiamond(int32_t value) { SetDiamond(diamond + value); }

bool UserData::UseDiamond(int32_t value) {
  if (diamond < value) return false;
  SetDiamond(diamond - value);
  return true;
}

// ---- Units and items ----

std::vector<UnitData*> UserData::PilotDatas() { return UnitsOfType(UnitType::Pilot); }
std::vector<UnitData*> UserData::RobotDatas() { return UnitsOfType(UnitType::Robot); }

UnitData* UserData::GetUnitData(int32_t unitId) {
  for (UnitData& unit : UnitDatas) {
    if (unit.Id == unitId) return &unit;
  }
  return nullptr;
}

// The selection is an id, so it survives a rebuild of UnitDatas and is resolved afresh on each
// call. The result is null when the selected unit is no longer in the list.
UnitData* UserData::GetSelectedUnit(UnitType unitType) {
  return GetUnitData(unitType == UnitType::Pilot ? SelectedPilotIndex : SelectedRobotIndex);
}

void UserData::SelectUnit(int32_t unitId) {
  const UnitType type = Utilities::GetUnitType(unitId);
  // Bound to the selection of the requested id's kind, so both the direct choice and the
  // substitute below are written to the same field.
  int32_t& selected = type == UnitType::Pilot ? SelectedPilotIndex : SelectedRobotIndex;
  if (HasUnit(unitId)) {
    selected = unitId;
    return;
  }
  // The message says that the unit is not owned and that another one is selected in its place.
  engine::Log::Warning("해당 유닛 아이디는 보유하고 있지 않습니다. 다른걸로 대체해서 선택됩니다.");
  const std::vector<UnitData*> owned = UnitsOfType(type);
  if (!owned.empty()) selected = owned.front()->Id;
}

void UserData::SelectUnitSkin(int32_t unitId, int32_t skinId) {
  UnitData* unit = GetUnitData(unitId);
  if (!unit) {
    engine::Log::Warning("SelectUnitSkin: unit " + std::to_string(unitId) + " is not owned");
    return;
  }
  unit->SelectedSkinId = skinId;
}

void UserData::UpdatePoint(int32_t unitId, int32_t value) {
  UnitData* unit = GetUnitData(unitId);
  if (!unit) {
    engine::Log::Warning("UpdatePoint: unit " + std::to_string(unitId) + " is not owned");
    return;
  }
  // A negative value takes pieces away: 30 held and a value of -50 store 0. The sum is formed in
  // 64 bits so that the floor is applied to the true result.
  unit->Point = static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(unit->Point) + value));
  OnPointChanged.Invoke();
}

void UserData::LevelUp(int32_t unitId) {
  UnitData* unit = GetUnitData(unitId);
  if (!unit) return;
  // Only the level changes here; Point and the currencies stay as they are. The increment comes
  // first so that the event reports the level reached.
  unit->Lv += 1;
  WithAnalytics([&](AnalyticsManager& a) { a.LogEvent_LevelUp(unit->PrefabName, unit->Lv); });
}

void UserData::AddUnit(int32_t unitId) {
  if (HasUnit(unitId)) return;
  const ::UnitTable* row =
      TableManager::Instance().UnitTable.Find([&](const ::UnitTable& r) { return r.Id == unitId; });
  if (!row) {
    engine::Log::Warning("AddUnit: UnitTable has no unit " + std::to_string(unitId));
    return;
  }
  const UnitType type = Utilities::GetUnitType(row->Id);
  // Tested before the unit is appended, since afterwards it would be true for every unit. A first
  // robot therefore leaves the counter alone and a second one adds 1. The counter lives in the
  // preferences, not in the account state.
  if (OwnsUnitOfType(type)) {
    if (engine::App* app = engine::App::Current()) {
      const std::string_view key = type == UnitType::Robot ? Constants::NewRobotCount : Constants::NewPilotCount;
      app->Prefs().SetInt(key, app->Prefs().GetInt(key, 0) + 1);
    }
  }
  UnitDatas.emplace_back(unitId);
  // A copy, so that the name does not depend on UnitDatas while the event is sent.
  const std::string name = UnitDatas.back().PrefabName;
  WithAnalytics([&](AnalyticsManager& a) { a.LogEvent_EarnUnit(name); });
  // A skin that is already in Items is set to a count of 1, not increased.
  Items.insert_or_assign(row->DefaultSkin, Item(1));
}

void UserData::ReceiveItem(const std::vector<JsonStructs::Item>& items, int32_t boxId) {
  for (const JsonStructs::Item& item : items) {
    switch (Utilities::GetItemType(item.item_id)) {
      case LobbyItemType::Gold:
        AddGold(item.count);
        break;
      case LobbyItemType::Diamond:
        AddDiamond(item.count);
        break;
      case LobbyItemType::Unit:
        // For units and unit pieces the item's subtype is the unit id.
        AddUnit(Utilities::GetItemSubType(item.item_id));
        break;
      case LobbyItemType::UnitPiece: {
        const int32_t unitId = Utilities::GetItemSubType(item.item_id);
        // This stops only ids that UnitTable lacks. A known unit that is not owned still reaches
        // UpdatePoint, which warns and changes nothing. Items are applied in order, so a unit
        // listed ahead of its pieces is already owned when they arrive.
        if (!HasUnitRow(unitId)) {
          engine::Log::Warning("ReceiveItem: item " + std::to_string(item.item_id) + " is the pieces of unit " +
                               std::to_string(unitId) + ", which UnitTable lacks");
          break;
        }
        UpdatePoint(unitId, item.count);
        break;
      }
      case LobbyItemType::Skin:
        AddUnitSkin(item.item_id);
        break;
      default:
        break;
    }
  }
  // The box id is cast straight to the grade, so 3 is shown as Gold.
  if (boxId != 0) OnBoxReceived.Invoke(items, static_cast<Grade>(boxId));
}

std::string UserData::GetSelectedUnitNameWithSkin(UnitType unitType) {
  const UnitData* unit = GetSelectedUnit(unitType);
  if (!unit) return {};
  const TableContainer<::ItemTable>& itemTable = TableManager::Instance().ItemTable;
  const ::ItemTable* skin = itemTable.Find([&](const ::ItemTable& row) { return row.Id == unit->SelectedSkinId; });
  // The name is resolved in steps: the selected skin's row, then the default skin's row, then an
  // empty string.
  if (!skin) {
    engine::Log::Warning("GetSelectedUnitNameWithSkin: skin " + std::to_string(unit->SelectedSkinId) +
                         " has no ItemTable row; the default skin of unit " + std::to_string(unit->Id) + " is used");
    const int32_t defaultSkin = Utilities::GetDefaultSkin(unit->Id);
    skin = itemTable.Find([&](const ::ItemTable& row) { return row.Id == defaultSkin; });
    if (!skin) return {};
  }
  return skin->Prefab.value_or(std::string());
}

std::string UserData::GetUnitNameWithSkin(std::string_view name) {
  const TableContainer<::ItemTable>& itemTable = TableManager::Instance().ItemTable;
  for (const UnitData& unit : UnitDatas) {
    if (unit.PrefabName != name) continue;
    const ::ItemTable* skin =
        itemTable.Find([&](const ::ItemTable& row) { return row.Id == unit.SelectedSkinId && row.SubType == unit.Id; });
    // A unit with the right name but no fitting skin row does not end the search; the loop goes on
    // to the next unit before the "_0" name is used.
    if (skin) return skin->Prefab.value_or(std::string());
  }
  return std::string(name) + "_0";
}

// ---- Trophies and league ----

int32_t UserData::leagueOf(int32_t total) {
  // The scan does not stop early, so the last matching row in table order wins, which relies on
  // the road rows being sorted by rising Trophy. With rows at 0, 100 and 300 for leagues 1, 2 and
  // 3, a total of 150 gives league 2.
  int32_t league = 0;
  for (const ::TrophyLeagueTable& row : TableManager::Instance().TrophyLeagueTable) {
    if (row.Id == kAccountRoad && row.Trophy <= total) league = row.League;
  }
  return league;
}

void UserData::SetTrophy(int32_t value) {
  // Read before trophy is overwritten. A total of 0 counts as having no league, so the first fill
  // after a start or a Reset is not taken for a rise.
  const int32_t oldLeague = trophy == 0 ? 0 : leagueOf(trophy);
  trophy = value;
  if (value > HighestTrophy) HighestTrophy = value;
  const int32_t newLeague = leagueOf(value);
  if (oldLeague != 0 && oldLeague < newLeague) {
    // Only the league reached is checked: a jump from 2 to 4 looks for a unit with League 4, not
    // 3. The flag is set here but not cleared.
    const ::UnitTable* unlocked =
        TableManager::Instance().UnitTable.Find([&](const ::UnitTable& row) { return row.League == newLeague; });
    if (unlocked) LeagueChanged = true;
  }
}

void UserData::UpdateTrophy(int32_t value) {
  SetTrophy(trophy + value);
  // The first call may store a negative total, which this one corrects: 20 with a value of -50
  // passes through -30 and ends at 0.
  if (trophy < 0) SetTrophy(0);
}

void UserData::UpdateTrophy(UnitData& unitData, int32_t value) {
  unitData.Trophy = std::max(0, unitData.Trophy + value);
  if (unitData.Trophy > unitData.HighestTrophy) unitData.HighestTrophy = unitData.Trophy;
  // The total takes the full value even where the unit's own count was cut at 0. With 5 on the
  // unit, 100 in total and a value of -8, the unit ends at 0 and the total at 92.
  UpdateTrophy(value);
}

// ---- Match ----

int32_t UserData::GetRobotSessionRewardTrophy(int32_t rank) {
  return SessionRewardTrophy(SessionRobotRewardTrophies, rank);
}

int32_t UserData::GetPilotSessionRewardTrophy(int32_t rank) {
  return SessionRewardTrophy(SessionPilotRewardTrophies, rank);
}

void UserData::IngameEndDataRecord(const IngameResultData& resultData) {
  UnitData* pilot = GetSelectedUnit(UnitType::Pilot);
  UnitData* robot = GetSelectedUnit(UnitType::Robot);
  // The match is counted on both units or on neither. The analytics event below is independent of
  // this, as it takes its types from the result data.
  if (pilot && robot) {
    for (UnitData* unit : {pilot, robot}) {
      unit->PlayCount += 1;
      unit->KillCount += resultData.killCount;
      if (resultData.rank == 1) unit->WinCount += 1;
    }
  }
  const Sim::RuntimePlayer& local = resultData.localRuntimePlayer;
  WithAnalytics([&](AnalyticsManager& a) { a.LogEvent_IngameRank(local.PilotType, local.RobotType, resultData.rank); });
}

// ---- Mails and time ----

void UserData::SetMails(std::vector<JsonStructs::Mail> mails) {
  Mails = std::move(mails);
  for (JsonStructs::Mail& mail : Mails) {
    // Pointers to the optionals let the loop write the localized text back into the mail. An
    // absent text is skipped, and one that is not a "{{...}}" text is kept unchanged.
    for (std::optional<std::string>* text : {&mail.title, &mail.content}) {
      if (!*text) continue;
      std::string localized;
      if (TryLocalizeMailText(**text, localized)) *text = std::move(localized);
    }
  }
}

bool UserData::TryLocalizeMailText(std::string_view text, std::string& localizedText) {
  // The length check keeps size() - 4 below from wrapping; the shortest accepted text is "{{}}",
  // whose key is empty.
  if (text.size() < 4 || !text.starts_with("{{") || !text.ends_with("}}")) {
    localizedText = std::string(text);
    return false;
  }
  const std::string_view inner = text.substr(2, text.size() - 4);
  std::vector<std::string_view> parts;
  size_t from = 0;
  // "{{key,5,gold}}" gives the parts key, 5 and gold, and "{{key,}}" gives an empty argument. A
  // part is pushed before the exit test, so `parts` holds at least the key, which the reserve and
  // front() below depend on.
  while (true) {
    const size_t comma = inner.find(',', from);
    parts.push_back(inner.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  std::vector<FormatArg> args;
  args.reserve(parts.size() - 1);
  // Arguments are passed as text, even numeric ones, so a number format such as "{0:F2}" has no
  // effect on them.
  for (size_t i = 1; i < parts.size(); ++i) args.emplace_back(parts[i]);
  localizedText = FormatText(LanguageManager::Instance().Get(parts.front()), args);
  return true;
}

DateTime UserData::ServerTime() { return DateTime::FromSystemClock(LocalNow()).Add(ServerTimeOffset); }

void UserData::SetOffsetByServerTime(DateTime serverTime) {
  ServerTimeOffset = serverTime - DateTime::FromSystemClock(LocalNow());
}

// ---- Season pass ----

void UserData::KPassSkipStep() {
  KPassLevel += 1;
  KPassPoint = 0;
  WithAnalytics(
      [](AnalyticsManager& a) { a.LogEvent("kpass_skip_step", services::Analytics::ParameterIndex, KPassLevel); });
}

// ---- Answers ----

bool UserData::ApplyLogin(const JsonStructs::ResponseLogin& response) {
  if (response.result != JsonStructs::Result::Success) return false;
  SetOffsetByServerTime(response.time);
  UserName = response.user_name;
  UserTag = response.user_tag;
  // Through the setters, so a login that brings less gold than is held now also raises OnGoldUsed.
  SetGold(response.gold);
  SetDiamond(response.diamond);

  // A rebuild: what an earlier login left is replaced, never added to.
  UnitDatas.clear();
  for (const JsonStructs::Unit& sent : response.units) {
    if (!HasUnitRow(sent.unit_id)) {
      engine::Log::Warning("Login: unit " + std::to_string(sent.unit_id) + " has no UnitTable row; left out");
      continue;
    }
    // The constructor supplies the kind and name from the id and UnitTable; its level 1 and
    // default skin are then replaced by the values sent.
    UnitData unit(sent.unit_id);
    unit.Lv = sent.level;
    unit.Point = sent.point;
    unit.Trophy = sent.trophy;
    unit.HighestTrophy = sent.highest_trophy;
    unit.TrophyRewardStep = sent.trophy_reward_step;
    unit.SelectedSkinId = sent.skin_id;
    unit.WinCount = sent.win_count;
    unit.PlayCount = sent.play_count;
    unit.KillCount = sent.kill_count;
    UnitDatas.push_back(std::move(unit));
  }
  Items.clear();
  // If an item id is sent twice, the last count stands.
  for (const JsonStructs::Item& item : response.items) Items.insert_or_assign(item.item_id, Item(item.count));

  // Summed from the units kept above, so a unit that was left out adds nothing. The 64-bit sum is
  // clamped before it is narrowed.
  int64_t total = 0;
  for (const UnitData& unit : UnitDatas) total += unit.Trophy;
  SetTrophy(static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
  // Assigned after SetTrophy, which may have raised the best total itself, so that the server's
  // value stands.
  HighestTrophy = response.total_highest_trophy;
  TrophyRewardStep = response.trophy_reward_step;

  // Without an owned unit of the kind, SelectUnit would only warn, so it is not called and the
  // earlier selection stays.
  if (response.selected_pilot > 0 && OwnsUnitOfType(UnitType::Pilot)) SelectUnit(response.selected_pilot);
  if (response.selected_robot > 0 && OwnsUnitOfType(UnitType::Robot)) SelectUnit(response.selected_robot);
  return true;
}

void UserData::ApplyRefreshLobby(const JsonStructs::ResponseRefreshLobby& response) {
  SetMails(response.mails.value_or(std::vector<JsonStructs::Mail>{}));
  Season = response.season;
  SeasonEndTime = response.season_end_time;
  KPassPremiumActivated = response.kpass_premium_activated == 1;
  KPassLevel = response.kpass_level;
  KPassPoint = response.kpass_point;
  KPassPremiumRewardStep = response.kpass_premium_reward_step;
  KPassFreeRewardStep = response.kpass_free_reward_step;
  DailyQuestRefreshTime = response.kpass_quest_next_refresh_short;
  SeasonQuestRefreshTime = response.kpass_quest_next_refresh_long;
  // An absent list keeps the quests held so far, while a present but empty one clears them.
  if (response.kpass_quests) {
    QuestData.clear();
    for (const JsonStructs::Quest& quest : *response.kpass_quests) {
      QuestData.push_back(KPassQuestData{quest.type, quest.quest_id, quest.is_premium != 0, quest.count});
    }
  }
}

bool UserData::ApplyIngameStart(const JsonStructs::ResponseIngameStart& response) {
  if (response.result != JsonStructs::Result::Success) return false;
  PlayToken = response.play_token;
  SessionPilotRewardTrophies = response.pilot_trophies;
  SessionRobotRewardTrophies = response.robot_trophies;
  return true;
}

bool UserData::ApplyIngameFinish(const JsonStructs::ResponseIngameFinish& response,
                                 const IngameResultData& resultData) {
  if (response.result != JsonStructs::Result::Success) return false;
  IngameEndDataRecord(resultData);
  for (const JsonStructs::Item& item : response.items) {
    // Only gold is applied from this answer; other items in it are passed over.
    if (item.item_id != kGoldItemId) continue;
    IngameRewardGold = item.count;
    AddGold(item.count);
  }
  if (response.updated_quests) {
    UpdatedQuestList = *response.updated_quests;
    for (const JsonStructs::UpdatedQuest& quest : UpdatedQuestList) {
      const ::QuestTable* row =
          TableManager::Instance().QuestTable.Find([&](const ::QuestTable& r) { return r.Id == quest.quest_id; });
      if (!row) {
        engine::Log::Warning("IngameFinish: quest " + std::to_string(quest.quest_id) + " has no QuestTable row");
        continue;
      }
      // Reaching the target is enough: with a target of 10, a count of 10 adds RewardKP and 9 adds
      // nothing. The sum builds on what the field still holds, and KPassPoint is not changed here.
      if (quest.count >= row->TargetCount) IngameRewardKPassPiece += row->RewardKP;
    }
  }
  return true;
}

// ---- Restart ----

void UserData::Reset() {
  UserTag.reset();
  UserName.reset();
  Items.clear();
  SetGold(0);
  SetDiamond(0);
  UnitDatas.clear();
  // This leaves the total at 0, so the next login's SetTrophy sees no old league and sets no
  // LeagueChanged. It also reads TrophyLeagueTable, so a Reset needs the tables to be loadable.
  SetTrophy(0);
  TrophyRewardStep = 0;
  HighestTrophy = 0;
  IngameRewardKPassPiece = 0;
  IngameRewardGold = 0;
  IsExcerciseGame = false;
}

}  // namespace Krothals
