#pragma once
// Local stand-in for the analytics service: no network. Every event is recorded (tests read and
// clear the list) and written to the engine log at info as "analytics: <name>" or
// "analytics: <name> <parameter>=<value>". Names are kept as given; normalising them is the
// caller's business. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services {

struct AnalyticsEvent {
  using Value = std::variant<std::monostate, int64_t, double, std::string>;

  std::string Name;
  std::string ParameterName;  // empty for an event without a parameter
  Value ParameterValue;       // monostate for an event without a parameter

  bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
 public:
  // The service's standard event names.
  static constexpr std::string_view EventLogin = "login";
  static constexpr std::string_view EventLevelUp = "level_up";
  static constexpr std::string_view EventEarnVirtualCurrency = "earn_virtual_currency";
  static constexpr std::string_view EventTutorialBegin = "tutorial_begin";
  static constexpr std::string_view EventTutorialComplete = "tutorial_complete";
  // The service's standard parameter names.
  static constexpr std::string_view ParameterCharacter = "character";
  static constexpr std::string_view ParameterItemId = "item_id";
  static constexpr std::string_view ParameterIndex = "index";

  enum class DependencyStatus { Available, Unavailable };

  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, std::string_view parameterName, int64_t value);
  void LogEvent(std::string_view name, std::string_view parameterName, double value);
  void LogEvent(std::string_view name, std::string_view parameterName, std::string_view value);
  // Without these two a 32-bit int or a string literal would be ambiguous between the overloads.
  void LogEvent(std::string_view name, std::string_view parameterName, int32_t value) {
    LogEvent(name, parameterName, static_cast<int64_t>(value));
  }
  void LogEvent(std::string_view name, std::string_view parameterName, const char* value) {
    LogEvent(name, parameterName, std::string_view(value));
  }
  void LogTutorialBegin() { LogEvent(EventTutorialBegin); }
  void LogTutorialComplete() { LogEvent(EventTutorialComplete); }

  void SetUserId(std::string_view id);
  const std::string& UserId() const { return userId; }

  // The service's readiness check. The stand-in has no dependencies: it reports Available at
  // once, on the calling thread.
  void CheckDependencies(const std::function<void(DependencyStatus)>& onDone);

  const std::vector<AnalyticsEvent>& Events() const { return events; }
  void ClearEvents() { events.clear(); }

  // The instance client code uses: the one installed by SetInstance, else a process-wide one.
  static Analytics& Instance();
  // Routes Instance() to `instance` (a test's own object); nullptr restores the process-wide one.
  static void SetInstance(Analytics* instance);

 private:
  void Record(AnalyticsEvent event);

  std::vector<AnalyticsEvent> events;
  std::string userId;
};

}  // namespace services
