#pragma once
// The button over a fire stick while its power item is missing: a click shows the notice over the
// viewed player's head and the banner asking to look for the item, with the "no power" sound.
// Whoever builds the button connects its OnClick to OnClick.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class OverHeadUI;

class NoHaveItemButton : public engine::Behaviour {
 public:
  static constexpr const char* kSoundPath = "Audios/Game/sfx_noPower";

  // Authored.
  Sim::FireState FireState = Sim::FireState::None;
  engine::Ref<ui::Button> Button;

  void OnClick();

  // The overhead bar of the viewed player's view: the bar that follows an object of that view.
  static OverHeadUI* ViewedPlayersBar();
};

}  // namespace Krothals
