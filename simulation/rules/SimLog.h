#pragma once
// The simulation's warnings. The simulation writes no files and knows no engine log: the program
// that runs a match installs a sink (the client forwards to its log, tests capture). Without a sink
// warnings are dropped. A warning never changes the match.
#include <functional>
#include <string_view>

namespace Sim::SimLog {

using Sink = std::function<void(std::string_view message)>;

// Replaces the sink (an empty one drops warnings); returns the previous one.
Sink SetWarningSink(Sink sink);
void Warning(std::string_view message);

}  // namespace Sim::SimLog
