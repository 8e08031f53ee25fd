#pragma once
// The player's account as this process knows it: currencies, owned pilots and robots, items,
// trophies and league, mails, season and season-pass state, pass quests, and the data of the match
// in progress. Process-wide static state, main thread only, with no persistence of its own: the
// "/login" answer rebuilds it, "/refreshLobby" refreshes the mail, season, pass and quest part, and
// screens change it from answers or, for requests sent fire and forget, at once.
//
// Where the server or the tables are trusted to send only ids they know (a unit that is owned, a
// row that exists), an id that breaks this is logged as a warning and the operation goes on
// without it, so one bad id never stops the client.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/server/DateTime.h"
#include "client/server/IngameResultData.h"
#include "client/server/JsonStructs.h"
#include "client/server/KPassQuestData.h"
#include "client/server/UnitData.h"
#include "client/server/UnitType.h"
#include "platform/engine/Event.h"

namespace Krothals {

// Grade of a box: the box item's SubType, and the grade the box-opening popup shows.
enum class Grade : int32_t { None = 0, Bronze = 1, Silver = 2, Gold = 3, Diamond = 4 };

class UserData final {
 public:
  // Raised with the new total, before it is stored.
  using CurrencyChanged = engine::Event<int32_t>;
  using PointChanged = engine::Event<>;
  // The items of a box (already applied to the account) and its grade.
  using BoxReceived = engine::Event<const std::vector<JsonStructs::Item>&, Grade>;

  // An owned countable item (skins, profile icons, ...).
  struct Item {
    int32_t Count = 0;
    explicit Item(int32_t count) : Count(count) {}
    bool operator==(const Item&) const = default;
  };

  // ---- Currencies ----
  static int32_t Gold() { return gold; }
  // Raises OnGoldUsed when the value drops.
  static void SetGold(int32_t value);
  static int32_t Diamond() { return diamond; }
  // Raises OnDiamondUsed when the value drops.
  static void SetDiamond(int32_t value);
  inline static CurrencyChanged OnGoldUsed;
  inline static CurrencyChanged OnDiamondUsed;

  static void AddGold(int32_t value);
  // False, changing nothing, when there is less gold than `value`.
  static bool UseGold(int32_t value);
  static bool HasGold(int32_t value) { return gold >= value; }
  static void AddDiamond(int32_t value);
  static bool UseDiamond(int32_t value);
  static bool HasDiamond(int32_t value) { return diamond >= value; }

  // ---- Units and items ----
  // The owned pilots and robots in the order they arrived.
  inline static std::vector<UnitData> UnitDatas;
  // Unit ids (not list positions) of the selected pilot and robot; 0 = none.
  inline static int32_t SelectedPilotIndex = 0;
  inline static int32_t SelectedRobotIndex = 0;
  // Owned items by item id. Gold and diamonds are not kept here.
  inline static std::map<int32_t, Item> Items;
  // Raised after a unit's pieces changed through UpdatePoint.
  inline static PointChanged OnPointChanged;
  // Raised by ReceiveItem for a box, after its items were applied (the box-opening popup listens).
  inline static BoxReceived OnBoxReceived;

  // The owned pilots (ids below 100) and robots, in UnitDatas order. The pointers refer into
  // UnitDatas and stay valid until a unit is added or the list is replaced.
  static std::vector<UnitData*> PilotDatas();
  static std::vector<UnitData*> RobotDatas();
  // The owned unit with that id, or none (valid as above).
  static UnitData* GetUnitData(int32_t unitId);
  static bool HasUnit(int32_t unitId) { return GetUnitData(unitId) != nullptr; }
  // The owned unit whose id is the selected one of that kind, or none.
  static UnitData* GetSelectedUnit(UnitType unitType);
  // Selects an owned unit; an id not owned selects the first owned unit of the same kind instead
  // (with a warning), and leaves the selection as it was when none of that kind is owned.
  static void SelectUnit(int32_t unitId);
  static void SelectUnitSkin(int32_t unitId, int32_t skinId);
  // The unit's pieces plus `value`, never below 0, then OnPointChanged.
  static void UpdatePoint(int32_t unitId, int32_t value);
  // Level + 1 and the level-up event; nothing for a unit not owned.
  static void LevelUp(int32_t unitId);
  // A new unit at level 1 with its default skin item, counting it for the new-unit mark when a
  // unit of its kind is owned already, and the "earn_unit" event. Nothing when already owned.
  static void AddUnit(int32_t unitId);
  static void AddUnitSkin(int32_t skinId) { Items.insert_or_assign(skinId, Item(1)); }
  static bool HasSkin(int32_t skinId) { return Items.contains(skinId); }
  // Applies an answer's items in order by their item type (gold, diamonds, units, unit pieces,
  // skins; other types and unknown ids are ignored), then, for a non-zero `boxId` (a box grade),
  // raises OnBoxReceived with the same list.
  static void ReceiveItem(const std::vector<JsonStructs::Item>& items, int32_t boxId);
  // The model name with skin of the selected unit of that kind; empty when none is selected.
  static std::string GetSelectedUnitNameWithSkin(UnitType unitType);
  // The skinned model name of the first owned unit with model name `name` whose selected skin is
  // one of its own skins; `name` + "_0" when there is none.
  static std::string GetUnitNameWithSkin(std::string_view name);

  // ---- Trophies and league ----
  // Total trophies.
  static int32_t Trophy() { return trophy; }
  // Stores the total, keeps the best total in HighestTrophy, and sets LeagueChanged when the
  // account league rose (from a league other than 0) to one that unlocks a unit.
  static void SetTrophy(int32_t value);
  // Last claimed step of the account's trophy road.
  inline static int32_t TrophyRewardStep = 0;
  // The best total ever; decides the matchmaking rank class.
  inline static int32_t HighestTrophy = 0;
  // Set when the account league rose; read and cleared by the lobby home.
  inline static bool LeagueChanged = false;
  // The total plus `value`, never below 0.
  static void UpdateTrophy(int32_t value);
  // The unit's trophies plus `value` (never below 0, best kept), then the total plus the full value.
  static void UpdateTrophy(UnitData& unitData, int32_t value);

  // ---- Match ----
  // The play token of the match in progress, from "/ingameStart".
  inline static std::optional<std::string> PlayToken;
  // Trophy change of the robot and of the pilot by final rank of the match in progress
  // (element 0 = rank 1).
  inline static std::optional<std::vector<int32_t>> SessionRobotRewardTrophies;
  inline static std::optional<std::vector<int32_t>> SessionPilotRewardTrophies;
  // The element for `rank`, clamped into the array; 0 in the exercise match or without an array.
  static int32_t GetRobotSessionRewardTrophy(int32_t rank);
  static int32_t GetPilotSessionRewardTrophy(int32_t rank);
  // Pass points and gold won in the last reported match (shown by the lobby, then set to 0).
  inline static int32_t IngameRewardKPassPiece = 0;
  inline static int32_t IngameRewardGold = 0;
  // Quests advanced by the last reported match.
  inline static std::vector<JsonStructs::UpdatedQuest> UpdatedQuestList;
  // The current match is the offline exercise game (set by the matchmaking fallback).
  inline static bool IsExcerciseGame = false;
  // Counts the match on the selected pilot and robot (when both are owned) and sends "ingame_rank".
  static void IngameEndDataRecord(const IngameResultData& resultData);

  // ---- Mails and time ----
  // The mailbox, texts localized.
  inline static std::vector<JsonStructs::Mail> Mails;
  // Replaces the mailbox and localizes each mail's title and then its content.
  static void SetMails(std::vector<JsonStructs::Mail> mails);
  // A text "{{key,arg0,arg1,...}}" becomes the language text of key formatted with the
  // arguments as {0}, {1}, ... (split at every comma, not trimmed); returns true. Any other text
  // is copied as it is; returns false. Never throws, whatever the arguments.
  static bool TryLocalizeMailText(std::string_view text, std::string& localizedText);
  // Server clock minus the local clock, taken at login.
  inline static DateTime::Duration ServerTimeOffset{0};
  // The local UTC now (the current App's clock) plus ServerTimeOffset: the clock that every
  // server date-time is compared with.
  static DateTime ServerTime();
  static void SetOffsetByServerTime(DateTime serverTime);

  // ---- Season and season pass ----
  // Current season number; below 1: no season.
  inline static int32_t Season = 0;
  inline static DateTime SeasonEndTime;
  inline static bool KPassPremiumActivated = false;
  inline static int32_t KPassLevel = 0;
  inline static int32_t KPassPoint = 0;
  inline static int32_t KPassPremiumRewardStep = 0;
  inline static int32_t KPassFreeRewardStep = 0;
  // Next renewal of the repeating and of the season quest list (server clock).
  inline static DateTime DailyQuestRefreshTime;
  inline static DateTime SeasonQuestRefreshTime;
  inline static std::vector<KPassQuestData> QuestData;
  // Level + 1, points 0, and the "kpass_skip_step" event with the new level.
  static void KPassSkipStep();
  static void ActiveKPass() { KPassPremiumActivated = true; }

  // ---- Account ----
  inline static std::optional<std::string> UserTag;
  inline static std::optional<std::string> UserName;

  // ---- Answers ----
  // Rebuilds the account from a successful "/login" answer (units without a UnitTable row are
  // left out). Does nothing, returning false, for any other result.
  static bool ApplyLogin(const JsonStructs::ResponseLogin& response);
  // Refreshes mails, season, pass state and quest renewals from "/refreshLobby", whatever the
  // result; the quest list only when the answer has one. Absent mails empty the mailbox.
  static void ApplyRefreshLobby(const JsonStructs::ResponseRefreshLobby& response);
  // Stores the play token and the trophy arrays of a successful "/ingameStart" answer; false,
  // changing nothing, for any other result.
  static bool ApplyIngameStart(const JsonStructs::ResponseIngameStart& response);
  // Records the match, its gold and the pass points of the quests it completed from a successful
  // "/ingameFinish" answer; false, changing nothing, for any other result.
  static bool ApplyIngameFinish(const JsonStructs::ResponseIngameFinish& response, const IngameResultData& resultData);

  // Clears the account part (a restart does): name, tag, items, currencies (through the setters),
  // units, trophies and the pending match rewards, and the exercise flag. Mails, season and pass
  // state, quests, selections and the match token are left for the next login and lobby visit.
  static void Reset();

 private:
  // The league of the account road for a total of trophies: the League of the last road row whose
  // Trophy is at most `total`; 0 below the first row.
  static int32_t leagueOf(int32_t total);

  inline static int32_t gold = 0;
  inline static int32_t diamond = 0;
  inline static int32_t trophy = 0;
};

}  // namespace Krothals
