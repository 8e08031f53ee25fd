/*
 * Turns the client's usage events into calls to the analytics service. The event-specific methods
 * choose the event and parameter names, join their values with underscores and hand the result to
 * the general LogEvent overloads, which alone talk to the service. Lower-casing happens in those
 * overloads, so callers pass model and enum names as they are. Only the overload without a
 * parameter shortens the name.
 */
#include "client/server/AnalyticsManager.h"

#include <fmt/format.h>

#include <string>

#include "platform/services/Analytics.h"
#include "simulation/content/EnumNames.h"

namespace Krothals {

namespace {

// ASCII letters lowered; other bytes (UTF-8 sequences included) kept.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The first `count` characters (UTF-8 code points, never half of one).
std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so they are passed over and only the first
    // byte of each character counts. In C3 A9 the second byte gives A9 & C0 = 80 and is skipped.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Tested before counting, so the cut falls at the start of the first character too many, and a
    // text of exactly `count` characters comes back whole.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

// Gives the name of the first member with this value, or an empty text for a value that has no
// member.
template <class E>
std::string_view NameOf(E value) {
  for (const auto& member : Sim::Content::EnumMembers<E>()) {
    if (member.Value == value) return member.Name;
  }
  return {};
}

}  // namespace

void AnalyticsManager::LogEvent(std::string_view name) {
  services::Analytics::Instance().LogEvent(Lower(FirstCharacters(name, MaxEventNameLength)));
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameter, int32_t value) {
  services::Analytics::Instance().LogEvent(Lower(name), Lower(parameter), value);
}

void AnalyticsManager::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
  services::Analytics::Instance().LogEvent(Lower(name), Lower(parameter), Lower(value));
}

void AnalyticsManager::LogEvent_Login() { LogEvent(services::Analytics::EventLogin); }

void AnalyticsManager::LogEvent_EarnUnit(std::string_view name) {
  LogEvent("earn_unit", services::Analytics::ParameterCharacter, name);
}

void AnalyticsManager::LogEvent_TrophyReward(std::string_view type, int32_t value) {
  LogEvent("trophy_reward", services::Analytics::ParameterItemId, fmt::format("{}_{}", type, value));
}

void AnalyticsManager::LogEvent_LevelUp(std::string_view unitname, int32_t level) {
  LogEvent(services::Analytics::EventLevelUp, services::Analytics::ParameterItemId,
           fmt::format("{}_{}", unitname, level));
}

void AnalyticsManager::LogEvent_EarnVirtualCurrency(std::string_view name, int32_t value) {
  // A value of zero or below is left out: ("gold", 50) gives "gold_50", ("gold", 0) gives just
  // "gold".
  const std::string item = value > 0 ? fmt::format("{}_{}", name, value) : std::string(name);
  LogEvent(services::Analytics::EventEarnVirtualCurrency, services::Analytics::ParameterItemId, item);
}

void AnalyticsManager::LogEvent_IngameRank(Sim::PilotType pilotType, Sim::RobotType robotType, int32_t rank) {
  LogEvent("ingame_rank", services::Analytics::ParameterItemId,
           fmt::format("{}_{}_{}", NameOf(pilotType), NameOf(robotType), rank));
}

}  // namespace Krothals
