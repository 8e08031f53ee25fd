#pragma once
// A button: listeners called in the order they were added when it is clicked. A click counts only
// while the button is interactable and active and enabled. Click() is what a pointer release over
// the button does (Raycaster::Click); tests and the windowed front end call it.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

namespace ui {

class Button : public engine::Behaviour {
 public:
  engine::Event<> OnClick;
  bool Interactable = true;

  // Calls the listeners; false, with no call, when the button takes no clicks now.
  bool Click();
};

}  // namespace ui
