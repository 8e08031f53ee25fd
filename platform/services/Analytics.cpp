/*
 * Turns each event into one AnalyticsEvent and hands it to Record, which writes it to the log and
 * then appends it to the list that Events returns. The type held by the value variant, not the
 * parameter name, decides whether the event counts as having a parameter. Instance chooses through
 * one file-wide pointer between an installed object and a function-local static.
 */
#include "Analytics.h"

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace services {

namespace {

Analytics* installed = nullptr;

// std::visit needs an overload for every alternative, so monostate has one even though Record
// handles that case before visiting.
struct ValueText {
  std::string operator()(std::monostate) const { return {}; }
  std::string operator()(int64_t value) const { return fmt::format("{}", value); }
  std::string operator()(double value) const { return fmt::format("{}", value); }
  std::string operator()(const std::string& value) const { return value; }
};

}  // namespace

// The last empty braces make the value monostate, the variant's first alternative.
void Analytics::LogEvent(std::string_view name) { Record({std::string(name), {}, {}}); }

void Analytics::LogEvent(std::string_view name, std::string_view parameterName, int64_t value) {
  Record({std::string(name), std::string(parameterName), value});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName, double value) {
  Record({std::string(name), std::string(parameterName), value});
}

void Analytics::LogEvent(std::string_view name, std::string_view parameterName,
                         std::string_view value) {
  Record({std::string(name), std::string(parameterName), std::string(value)});
}

void Analytics::SetUserId(std::string_view id) {
  userId = id;
  engine::Log::Info(fmt::format("analytics: user id {}", userId));
}

void Analytics::CheckDependencies(const std::function<void(DependencyStatus)>& onDone) {
  if (onDone) onDone(DependencyStatus::Available);
}

void Analytics::Record(AnalyticsEvent event) {
  if (std::holds_alternative<std::monostate>(event.ParameterValue))
    engine::Log::Info(fmt::format("analytics: {}", event.Name));
  else
    engine::Log::Info(fmt::format("analytics: {} {}={}", event.Name, event.ParameterName,
                                  std::visit(ValueText{}, event.ParameterValue)));
  events.push_back(std::move(event));
}

Analytics& Analytics::Instance() {
  static Analytics processWide;
  return installed != nullptr ? *installed : processWide;
}

// Only the pointer is kept, so the installed object must stay alive until it is replaced.
void Analytics::SetInstance(Analytics* instance) { installed = instance; }

}  // namespace services
