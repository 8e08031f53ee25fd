#pragma once
// The app-lifetime front of the analytics service: every usage event of the client goes through
// it, with at most one parameter, names lower-cased.
#include <cstdint>
#include <string_view>

#include "client/shell/SuperObject.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class AnalyticsManager final : public SuperObject::Behaviour<AnalyticsManager> {
 public:
  // Names are kept to their first 35 characters (longer ones are cut), then lower-cased.
  static constexpr size_t MaxEventNameLength = 35;

  // An event without a parameter.
  void LogEvent(std::string_view name);
  // An event with one integer or text parameter: name, parameter (and a text value) lower-cased,
  // never cut.
  void LogEvent(std::string_view name, std::string_view parameter, int32_t value);
  void LogEvent(std::string_view name, std::string_view parameter, std::string_view value);
  void LogEvent(std::string_view name, std::string_view parameter, const char* value) {
    LogEvent(name, parameter, std::string_view(value));
  }

  // The service's standard login event.
  void LogEvent_Login();
  // "earn_unit" with the unit's model name as the character parameter.
  void LogEvent_EarnUnit(std::string_view name);
  // "trophy_reward": "<road>_<trophies>" (the road a unit's model name, or "total").
  void LogEvent_TrophyReward(std::string_view type, int32_t value);
  // The standard level-up event: "<model name>_<new level>".
  void LogEvent_LevelUp(std::string_view unitname, int32_t level);
  // The standard earn-virtual-currency event: `name`, or "<name>_<value>" when value is above 0.
  void LogEvent_EarnVirtualCurrency(std::string_view name, int32_t value);
  // "ingame_rank": "<pilot type>_<robot type>_<rank>".
  void LogEvent_IngameRank(Sim::PilotType pilotType, Sim::RobotType robotType, int32_t rank);
};

}  // namespace Krothals
