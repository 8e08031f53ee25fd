#pragma once
// The base of the controls a player works (buttons, toggles, input fields): its own Interactable
// flag, and whether it takes input now.
#include "platform/engine/Behaviour.h"

namespace ui {

class Selectable : public engine::Behaviour {
 public:
  // The control's own flag.
  bool Interactable = true;

  // Its own flag, active and enabled, and allowed by every canvas group above it.
  bool IsInteractable() const;

 protected:
  Selectable() = default;
};

}  // namespace ui
