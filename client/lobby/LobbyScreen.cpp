#include "LobbyScreen.h"

#include "client/shell/UIController.h"

namespace Krothals {

void LobbyScreen::PlayerRendererSetting(bool isChanged) { lastRendererChanged = isChanged; }

void ScreenBackButton::Start() {
  ui::Button* button = BackButton.Get();
  if (!button) return;
  subscription = button->OnClick.Add([] {
    if (UIController* controller = UIController::Instance())
      controller->SetScreen<LobbyScreen>([](LobbyScreen* screen) { screen->PlayerRendererSetting(false); });
  });
}

void ScreenBackButton::OnDestroy() {
  if (ui::Button* button = BackButton.Get(); button && subscription) button->OnClick.Remove(*subscription);
}

}  // namespace Krothals
