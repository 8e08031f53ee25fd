#pragma once
// Helpers that many screens share, answered from the data tables and the language texts: the kind
// of a unit id and the type of an item id, skin model names, skill texts with their per-level
// values, robot hit points by level, the remaining-time text, the random units of bots, language
// names, and deep copies of row records.
#include <chrono>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "client/server/DateTime.h"
#include "client/server/UnitData.h"
#include "client/server/UnitType.h"
#include "client/server/tables/KrothalPassTable.h"
#include "client/server/tables/LobbyItemType.h"
#include "client/server/tables/RobotTable.h"
#include "client/server/tables/TableBinding.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SystemLanguage.h"
#include "platform/nrbf/Binding.h"
#include "platform/nrbf/Reader.h"
#include "platform/nrbf/Writer.h"
#include "simulation/model/Enums.h"

namespace Krothals::Utilities {

// Ids and tables.
UnitType GetUnitType(int32_t unitId);
// Type of the first item row with this id; Unknown when there is none.
LobbyItemType GetItemType(int32_t itemId);
// SubType of that row; 0 when there is none.
int32_t GetItemSubType(int32_t itemId);
// DefaultSkin of the unit's row; 0, with the missing-row error, when the unit has none.
int32_t GetDefaultSkin(int32_t unitId);
// Model name of the skin `skinIndex` (an item id) of the unit with model name `name`: the Prefab
// of that skin's item when it is one of this unit's, else of the unit's default skin. Empty, with
// the missing-row error, when the unit or its default skin has no row.
std::string GetUnitNameWithSkin(std::string_view name, int32_t skinIndex);

// Skill texts.
// Value `number` (from 1) of skill event `skillEventId` at `level`. A missing row, a row without
// values, or a number outside them logs the error
// "해당 값에 해당하는 테이블이 없습니다. 값 정보 => EventId : <id> Number : <number> Level : <level>" and gives 0.
float GetSkillLevelValue(int32_t skillEventId, int32_t number, int32_t level);
// `text` with its value placeholders filled in for `level`, in this order:
//   <a/b>                  a + b × (level − 1)
//   <skill_percent,id,n>   value n of event id at level, × 100, two decimals
//   <skill,id,n>           value n of event id at level
// each in the yellow colour tag; with `isLevelUp` followed by the green increase to the next
// level (the step b, or the difference to level + 1 when it grows). Numbers are read with '.';
// a placeholder whose event id or value number is not a whole number stays as written.
std::string GetCalculatedSkillString(std::string_view text, int32_t level, bool isLevelUp);

// Numbers and time.
// HP × (HP_Lv + 1)^(lv − 1) in single precision, one multiplication per level, rounded to the
// nearest integer with halves to even; level 1 or lower gives HP.
int32_t GetRobotHP(const RobotTable& robotTable, int32_t lv);
// The time from `current` to `target` as the text of "TextDuration1" (days, hours),
// "TextDuration2" (hours, minutes), "TextDuration3" (minutes, seconds) or "TextDuration4"
// (seconds; 0 or negative once the target has passed), each number in a colour tag. Server
// date-times come as they are, over all their years (the system clock holds only 1678 to 2261).
std::string GetRemainingTime(DateTime current, DateTime target);
// The same for system-clock times (each taken as a DateTime, to the microsecond).
std::string GetRemainingTime(std::chrono::system_clock::time_point current,
                             std::chrono::system_clock::time_point target);

// Bots: the robot and the pilot of a bot, drawn from the engine's general random source.
Sim::RobotType GetRandomRobotType();
Sim::PilotType GetRandomPilotType();
// The same for a drawn number r of 0 to 99.
Sim::RobotType RobotTypeOfDraw(int32_t r);
Sim::PilotType PilotTypeOfDraw(int32_t r);

// Account.
// The season-pass rows of the current season (UserData::Season), in table order.
std::vector<KrothalPassTable> GetCurrentSeasonKPassTable();
// The matchmaking rank class of the account's best total (UserData::HighestTrophy): up to 200
// Rookie, 201 to 600 Beginner, above 600 Senior.
Sim::RankClass GetRankClass();
// Whether a reward of the trophy road `unitId` (a unit id, or -1 for the account road) can be
// claimed: some TrophyLeagueTable row of that id needs no more than the best trophies and lies
// beyond the claimed step. For an id of 0 or less these are UserData's best total and claimed
// step, else the owned unit's; a unit the account does not own has nothing to claim.
bool HasCanReceiveTrophyReward(int32_t unitId);
// Whether some owned unit has played a match.
bool HasPlayRecord();

// Language: the name of a language in its own script; other languages by their enum name.
std::string GetLocalLanguageString(engine::SystemLanguage language);

// Objects.
// The full name of the rim-light shader of the build.
inline constexpr std::string_view RimLightShaderName = "Shader Graphs/UnlitRimLight";
// Every skinned mesh renderer under `root` (itself and inactive descendants included) draws its
// own material with the rim-light shader. Nothing changes, with an error logged, when the shader
// is not in the build.
void SetRimLightShader(engine::GameObject& root);
// Shows or hides everything under `root` (inactive descendants included): renderers are enabled
// and particle systems emit as `visible` says, except on objects that carry IgnoreSetVisible.
void SetVisible(engine::GameObject& root, bool visible);

// Deep copies made by writing the record (or the list of records) as an MS-NRBF stream in memory
// and reading it back.
template <nrbf::ClassRow T>
std::vector<T> DeepCopy(std::span<const T> list);
template <nrbf::ClassRow T>
std::vector<T> DeepCopy(const std::vector<T>& list) {
  return DeepCopy(std::span<const T>(list));
}
template <nrbf::ClassRow T>
T DeepCopy(const T& obj) {
  return DeepCopy(std::span<const T>(&obj, 1)).front();
}

// Owned units, copied the same way (the unit screens edit such a copy).
std::vector<UnitData> DeepCopy(std::span<const UnitData> list);
inline std::vector<UnitData> DeepCopy(const std::vector<UnitData>& list) {
  return DeepCopy(std::span<const UnitData>(list));
}
inline UnitData DeepCopy(const UnitData& obj) { return DeepCopy(std::span<const UnitData>(&obj, 1)).front(); }

namespace detail {

[[noreturn]] void DeepCopyFailed(const std::string& why);

}  // namespace detail

template <nrbf::ClassRow T>
std::vector<T> DeepCopy(std::span<const T> list) {
  nrbf::Graph graph;
  nrbf::GraphBuilder builder(graph);
  nrbf::ClassInfo info;
  info.Name = std::string(T::ClassName);
  info.Library = static_cast<int32_t>(graph.AddLibrary(std::string(kRowLibrary)));
  std::apply(
      [&](const auto&... column) {
        ((info.MemberNames.push_back(graph.Intern(column.Name)), info.MemberTypes.push_back(nrbf::ColumnTypeOf(column))),
         ...);
      },
      T::Columns());
  const uint32_t rowClass = graph.AddClass(std::move(info));
  nrbf::ArrayInfo array;
  array.Record = nrbf::RecordType::ArraySingleObject;
  array.Element = nrbf::MemberType::Of(nrbf::BinaryType::Object);
  const uint32_t arrayInfo = graph.AddArrayInfo(std::move(array));
  std::vector<nrbf::Value> elements;
  elements.reserve(list.size());
  std::vector<nrbf::Value> members;
  for (const T& row : list) {
    members.clear();
    std::apply([&](const auto&... column) { (members.push_back(builder.Make(row.*column.Member)), ...); },
               T::Columns());
    elements.push_back(nrbf::Value::Ref(graph.AddClassObject(rowClass, members)));
  }
  graph.Root = graph.AddArrayObject(arrayInfo, elements);

  auto bytes = nrbf::Write(graph);
  if (!bytes) detail::DeepCopyFailed(bytes.What());
  auto copy = nrbf::Read(bytes.Value());
  if (!copy) detail::DeepCopyFailed(copy.What());
  const nrbf::Graph& read = copy.Value();
  const nrbf::Object& root = read.Objects[read.Root];
  nrbf::RowBinder<T> binder(read);
  std::vector<T> rows(list.size());
  const auto items = read.Items(root);
  if (root.Kind != nrbf::ObjectKind::Array || items.size() != rows.size()) detail::DeepCopyFailed("the list did not read back");
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string why = binder.Bind(items[i], rows[i]);
    if (!why.empty()) detail::DeepCopyFailed(why);
  }
  return rows;
}

}  // namespace Krothals::Utilities
