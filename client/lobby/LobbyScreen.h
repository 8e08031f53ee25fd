#pragma once
// The lobby home screen, and the back button that leads every other screen to it.
#include <optional>

#include "client/shell/ScreenBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"

namespace Krothals {

class LobbyScreen final : public ScreenBase {
 public:
  // Shows the selected robot with its pilot on the home screen; `isChanged` plays the pair's
  // signature at once. The home screen's unit renderer takes this call; until it is part of the
  // screen, the call only records what it was asked.
  void PlayerRendererSetting(bool isChanged);
  // What the last PlayerRendererSetting asked for, none before the first.
  std::optional<bool> LastRendererChanged() const { return lastRendererChanged; }

 private:
  std::optional<bool> lastRendererChanged;
};

// On any screen: its click switches to LobbyScreen and re-renders the selected units without the
// signature (PlayerRendererSetting(false)).
class ScreenBackButton final : public engine::Behaviour {
 public:
  engine::Ref<ui::Button> BackButton;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::optional<engine::Event<>::Subscription> subscription;
};

}  // namespace Krothals
