#include "simulation/rules/SimLog.h"

#include <utility>

namespace Sim::SimLog {

namespace {

Sink& CurrentSink() {
  static Sink sink;
  return sink;
}

}  // namespace

Sink SetWarningSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

void Warning(std::string_view message) {
  if (const Sink& sink = CurrentSink()) sink(message);
}

}  // namespace Sim::SimLog
