#include "client/server/Utilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <regex>
#include <sstream>

#include "client/server/LanguageManager.h"
#include "client/server/TableManager.h"
#include "client/server/TextFormat.h"
#include "client/server/UserData.h"
#include "client/shell/IgnoreSetVisible.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace Krothals::Utilities {

namespace {

void LogNoData(std::string_view table, int32_t key) {
  engine::Log::Error(std::string(table) + " No Data : " + std::to_string(key));
}

const ItemTable* FindItem(int32_t itemId) {
  return TableManager::Instance().ItemTable.Find([&](const ItemTable& row) { return row.Id == itemId; });
}

// A number as the placeholders write it, read with '.' whatever the locale: through a stream in
// the classic locale rather than std::from_chars, which libc++ 14 lacks for floats. As from_chars
// would, it refuses a leading sign of '+', white space and anything left over.
std::optional<float> ParseFloat(const std::string& s) {
  if (s.empty() || s.front() == '+' || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  float v = 0;
  in >> v;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return v;
}

// A whole number that fits an int32; none for a fraction or an overflow.
std::optional<int32_t> ParseWhole(const std::string& s) {
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Replaces every match of `pattern` in `text` by what `replace` makes of it; a match for which it
// gives none stays as written.
template <class Replace>
std::string ReplaceAll(const std::string& text, const std::regex& pattern, Replace replace) {
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(last, m[0].first);
    if (std::optional<std::string> with = replace(m)) {
      out += *with;
    } else {
      out.append(m[0].first, m[0].second);
    }
    last = m[0].second;
  }
  out.append(last, text.cend());
  return out;
}

constexpr std::string_view kValue = "<color=#FFDF34>{0}</color>";
constexpr std::string_view kValueUp = "<color=#FFDF34>{0}</color><color=#00FF00>+{1}</color>";
constexpr std::string_view kPercent = "<color=#FFDF34>{0:F2}</color>";
constexpr std::string_view kPercentUp = "<color=#FFDF34>{0:F2}</color><color=#00FF00>+{1:F2}</color>";

// The <skill,...> and <skill_percent,...> pass.
std::string SkillPass(const std::string& text, const std::regex& pattern, float factor, std::string_view single,
                      std::string_view up, int32_t level, bool isLevelUp) {
  return ReplaceAll(text, pattern, [&](const std::smatch& m) -> std::optional<std::string> {
    const std::optional<int32_t> id = ParseWhole(m[1].str());
    const std::optional<int32_t> number = ParseWhole(m[2].str());
    if (!id || !number) return std::nullopt;
    const float v = GetSkillLevelValue(*id, *number, level) * factor;
    if (isLevelUp) {
      const float w = GetSkillLevelValue(*id, *number, level + 1) * factor;
      if (v < w) return FormatText(up, {v, w - v});
    }
    return FormatText(single, {v});
  });
}

// The MS-NRBF form of UnitData: its kind as the enum's number.
struct UnitDataRecord {
  static constexpr std::string_view ClassName = "UnitData";

  int32_t UnitType = 0;
  std::optional<std::string> PrefabName;
  int32_t Id = 0;
  int32_t Lv = 0;
  int32_t Point = 0;
  int32_t Trophy = 0;
  int32_t HighestTrophy = 0;
  int32_t TrophyRewardStep = 0;
  int32_t SelectedSkinId = 0;
  int32_t WinCount = 0;
  int32_t PlayCount = 0;
  int32_t KillCount = 0;

  static constexpr auto Columns() {
    return std::tuple{nrbf::Column("UnitType", &UnitDataRecord::UnitType),
                      nrbf::Column("PrefabName", &UnitDataRecord::PrefabName),
                      nrbf::Column("Id", &UnitDataRecord::Id),
                      nrbf::Column("Lv", &UnitDataRecord::Lv),
                      nrbf::Column("Point", &UnitDataRecord::Point),
                      nrbf::Column("Trophy", &UnitDataRecord::Trophy),
                      nrbf::Column("HighestTrophy", &UnitDataRecord::HighestTrophy),
                      nrbf::Column("TrophyRewardStep", &UnitDataRecord::TrophyRewardStep),
                      nrbf::Column("SelectedSkinId", &UnitDataRecord::SelectedSkinId),
                      nrbf::Column("WinCount", &UnitDataRecord::WinCount),
                      nrbf::Column("PlayCount", &UnitDataRecord::PlayCount),
                      nrbf::Column("KillCount", &UnitDataRecord::KillCount)};
  }
};

}  // namespace

namespace detail {

void DeepCopyFailed(const std::string& why) { throw std::logic_error("DeepCopy: " + why); }

}  // namespace detail

UnitType GetUnitType(int32_t unitId) { return unitId >= 100 ? UnitType::Robot : UnitType::Pilot; }

LobbyItemType GetItemType(int32_t itemId) {
  const ItemTable* row = FindItem(itemId);
  return row ? static_cast<LobbyItemType>(row->Type) : LobbyItemType::Unknown;
}

int32_t GetItemSubType(int32_t itemId) {
  const ItemTable* row = FindItem(itemId);
  return row ? row->SubType : 0;
}

int32_t GetDefaultSkin(int32_t unitId) {
  const UnitTable* unit = TableManager::Instance().UnitTable.Find([&](const UnitTable& row) { return row.Id == unitId; });
  if (!unit) {
    LogNoData(UnitTable::ClassName, unitId);
    return 0;
  }
  return unit->DefaultSkin;
}

std::string GetUnitNameWithSkin(std::string_view name, int32_t skinIndex) {
  const TableManager& tables = TableManager::Instance();
  const UnitTable* unit =
      tables.UnitTable.Find([&](const UnitTable& row) { return row.PrefabName && *row.PrefabName == name; });
  if (!unit) {
    engine::Log::Error(std::string(UnitTable::ClassName) + " No Data : " + std::string(name));
    return {};
  }
  const ItemTable* skin =
      tables.ItemTable.Find([&](const ItemTable& row) { return row.Id == skinIndex && row.SubType == unit->Id; });
  if (!skin) skin = tables.ItemTable.Find([&](const ItemTable& row) { return row.Id == unit->DefaultSkin; });
  if (!skin) {
    LogNoData(ItemTable::ClassName, unit->DefaultSkin);
    return {};
  }
  return skin->Prefab.value_or(std::string());
}

float GetSkillLevelValue(int32_t skillEventId, int32_t number, int32_t level) {
  const SkillLevelValueTable* row = TableManager::Instance().SkillLevelValueTable.Find(
      [&](const SkillLevelValueTable& r) { return r.EventId == skillEventId && r.Level == level; });
  if (row && number >= 1 && row->Value && static_cast<size_t>(number - 1) < row->Value->size()) {
    return (*row->Value)[static_cast<size_t>(number - 1)];
  }
  engine::Log::Error(FormatText("해당 값에 해당하는 테이블이 없습니다. 값 정보 => EventId : {0} Number : {1} Level : {2}",
                                {skillEventId, number, level}));
  return 0;
}

std::string GetCalculatedSkillString(std::string_view text, int32_t level, bool isLevelUp) {
  static const std::regex step(R"(<([0-9]+(?:|\.[0-9]+))/([0-9]+(?:|\.[0-9]+))>)");
  static const std::regex percent(R"(<skill_percent,([0-9]+(?:|\.[0-9]+)),([0-9]+(?:|\.[0-9]+))>)");
  static const std::regex value(R"(<skill,([0-9]+(?:|\.[0-9]+)),([0-9]+(?:|\.[0-9]+))>)");

  std::string out = ReplaceAll(std::string(text), step, [&](const std::smatch& m) -> std::optional<std::string> {
    const std::optional<float> a = ParseFloat(m[1].str());
    const std::optional<float> b = ParseFloat(m[2].str());
    if (!a || !b) return std::nullopt;
    const float v = *a + *b * static_cast<float>(level - 1);
    if (*b > 0 && isLevelUp) return FormatText(kValueUp, {v, *b});
    return FormatText(kValue, {v});
  });
  out = SkillPass(out, percent, 100.0f, kPercent, kPercentUp, level, isLevelUp);
  out = SkillPass(out, value, 1.0f, kValue, kValueUp, level, isLevelUp);
  return out;
}

int32_t GetRobotHP(const RobotTable& robotTable, int32_t lv) {
  if (lv <= 1) return robotTable.HP;
  float hp = static_cast<float>(robotTable.HP);
  const float growth = robotTable.HP_Lv + 1.0f;
  for (int32_t i = 1; i < lv; ++i) hp *= growth;
  // nearbyint in the default rounding mode: halves go to the even neighbour.
  const float rounded = std::nearbyint(hp);
  if (!(rounded > static_cast<float>(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (!(rounded < static_cast<float>(std::numeric_limits<int32_t>::max()))) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

std::string GetRemainingTime(std::chrono::system_clock::time_point current,
                             std::chrono::system_clock::time_point target) {
  return GetRemainingTime(DateTime::FromSystemClock(current), DateTime::FromSystemClock(target));
}

std::string GetRemainingTime(DateTime current, DateTime target) {
  // Whole seconds, cut toward zero; each component keeps the sign of the span.
  const int64_t span = std::chrono::duration_cast<std::chrono::seconds>(target - current).count();
  const int64_t days = span / 86400;
  const int64_t totalHours = span / 3600;
  const int64_t totalMinutes = span / 60;
  auto colour = [](int64_t n) { return FormatText("<color=#FAF815>{0}</color>", {n}); };
  LanguageManager& texts = LanguageManager::Instance();
  if (days > 0) return FormatText(texts.Get("TextDuration1"), {colour(days), colour(totalHours % 24)});
  if (totalHours > 0) return FormatText(texts.Get("TextDuration2"), {colour(totalHours), colour(totalMinutes % 60)});
  if (totalMinutes > 0) return FormatText(texts.Get("TextDuration3"), {colour(totalMinutes), colour(span % 60)});
  return FormatText(texts.Get("TextDuration4"), {colour(span % 60)});
}

Sim::RobotType RobotTypeOfDraw(int32_t r) {
  if (r <= 25) return Sim::RobotType::Sharpshooter;
  if (r <= 50) return Sim::RobotType::Marine;
  if (r <= 75) return Sim::RobotType::Cannoneer;
  return Sim::RobotType::Guardian;
}

Sim::PilotType PilotTypeOfDraw(int32_t r) {
  if (r <= 20) return Sim::PilotType::Vampire;
  if (r <= 40) return Sim::PilotType::Medusa;
  if (r <= 60) return Sim::PilotType::Frank;
  if (r <= 80) return Sim::PilotType::Werewolf;
  return Sim::PilotType::Succubus;
}

Sim::RobotType GetRandomRobotType() { return RobotTypeOfDraw(engine::Random::Shared().Range(0, 100)); }
Sim::PilotType GetRandomPilotType() { return PilotTypeOfDraw(engine::Random::Shared().Range(0, 100)); }

std::vector<KrothalPassTable> GetCurrentSeasonKPassTable() {
  return TableManager::Instance()
      .KrothalPassTable.FindAll([](const KrothalPassTable& row) { return row.Season == UserData::Season; })
      .ToList();
}

Sim::RankClass GetRankClass() {
  if (UserData::HighestTrophy <= 200) return Sim::RankClass::Rookie;
  if (UserData::HighestTrophy <= 600) return Sim::RankClass::Beginner;
  return Sim::RankClass::Senior;
}

bool HasCanReceiveTrophyReward(int32_t unitId) {
  int32_t best = UserData::HighestTrophy;
  int32_t claimed = UserData::TrophyRewardStep;
  if (unitId > 0) {
    const UnitData* unit = UserData::GetUnitData(unitId);
    if (!unit) return false;
    best = unit->HighestTrophy;
    claimed = unit->TrophyRewardStep;
  }
  const TrophyLeagueTable* row = TableManager::Instance().TrophyLeagueTable.Find(
      [&](const TrophyLeagueTable& r) { return r.Id == unitId && r.Trophy <= best && r.Step > claimed; });
  return row != nullptr;
}

bool HasPlayRecord() {
  return std::any_of(UserData::UnitDatas.begin(), UserData::UnitDatas.end(),
                     [](const UnitData& unit) { return unit.PlayCount > 0; });
}

std::vector<UnitData> DeepCopy(std::span<const UnitData> list) {
  std::vector<UnitDataRecord> records;
  records.reserve(list.size());
  for (const UnitData& unit : list) {
    records.push_back(UnitDataRecord{static_cast<int32_t>(unit.UnitType), unit.PrefabName, unit.Id, unit.Lv,
                                     unit.Point, unit.Trophy, unit.HighestTrophy, unit.TrophyRewardStep,
                                     unit.SelectedSkinId, unit.WinCount, unit.PlayCount, unit.KillCount});
  }
  std::vector<UnitData> units;
  units.reserve(list.size());
  for (const UnitDataRecord& record : DeepCopy(std::span<const UnitDataRecord>(records))) {
    UnitData& unit = units.emplace_back();
    unit.UnitType = static_cast<UnitType>(record.UnitType);
    unit.PrefabName = record.PrefabName.value_or(std::string());
    unit.Id = record.Id;
    unit.Lv = record.Lv;
    unit.Point = record.Point;
    unit.Trophy = record.Trophy;
    unit.HighestTrophy = record.HighestTrophy;
    unit.TrophyRewardStep = record.TrophyRewardStep;
    unit.SelectedSkinId = record.SelectedSkinId;
    unit.WinCount = record.WinCount;
    unit.PlayCount = record.PlayCount;
    unit.KillCount = record.KillCount;
  }
  return units;
}

std::string GetLocalLanguageString(engine::SystemLanguage language) {
  switch (language) {
    case engine::SystemLanguage::English:
      return "English";
    case engine::SystemLanguage::Korean:
      return "한국어";
    case engine::SystemLanguage::ChineseSimplified:
      return "简体中文";
    case engine::SystemLanguage::ChineseTraditional:
      return "繁體中文";
    default:
      return std::string(engine::ToString(language));
  }
}

void SetRimLightShader(engine::GameObject& root) {
  auto shader = render::Shader::Find(root.GetApp(), RimLightShaderName);
  if (!shader) {
    engine::Log::Error("Shader \"" + std::string(RimLightShaderName) + "\" is not in the build");
    return;
  }
  for (render::SkinnedMeshRenderer* renderer : root.GetComponentsInChildren<render::SkinnedMeshRenderer>(true)) {
    if (render::Material* material = renderer->GetMaterial()) material->SetShader(shader);
  }
}

void SetVisible(engine::GameObject& root, bool visible) {
  for (render::Renderer* renderer : root.GetComponentsInChildren<render::Renderer>(true)) {
    if (!renderer->GetComponent<IgnoreSetVisible>()) renderer->Enabled = visible;
  }
  for (render::ParticleSystem* particles : root.GetComponentsInChildren<render::ParticleSystem>(true)) {
    if (!particles->GetComponent<IgnoreSetVisible>()) particles->EmissionEnabled = visible;
  }
}

}  // namespace Krothals::Utilities
