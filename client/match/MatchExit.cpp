#include "MatchExit.h"

#include <utility>

#include "client/server/LanguageManager.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/Runner.h"

namespace Krothals::MatchExit {

namespace {

// The manager showing the message; the message goes with it (a restart, another App).
engine::Ref<PopupManager> shownBy;

}  // namespace

void ShowConnectionLost(std::function<void()> beforeExit) {
  if (IsShowing()) return;
  PopupManager* popups = PopupManager::Instance();
  if (!popups) return;
  shownBy = popups;
  LanguageManager& texts = LanguageManager::Instance();
  popups->ShowCommonPopup(texts.Get("TextConnectError"), texts.Get("TextConnectErrorDesc"), std::nullopt,
                          [beforeExit = std::move(beforeExit)] {
                            shownBy.Reset();
                            if (beforeExit) beforeExit();
                            simkit::Runner::ShutdownAll();
                            SceneBridge::ChangeScene(SceneBridge::kLobbyScene);
                          });
}

bool IsShowing() { return shownBy.Get() != nullptr; }

}  // namespace Krothals::MatchExit
