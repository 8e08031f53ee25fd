#pragma once
// The way out of a match that cannot go on (the connection lost after the room started, a run
// that would not start): the connect-error message once, and on its confirm every runner shut
// down and the lobby loaded.
#include <functional>

namespace Krothals::MatchExit {

// Shows "TextConnectError" / "TextConnectErrorDesc" unless that message is already up; `beforeExit`
// runs on confirm before the runners are shut down (the online start disconnects its client there).
void ShowConnectionLost(std::function<void()> beforeExit = {});
// Whether that message is up.
bool IsShowing();

}  // namespace Krothals::MatchExit
