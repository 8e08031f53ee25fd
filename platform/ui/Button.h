#pragma once
// A button: listeners called in the order they were added when it is clicked. A click counts only
// while the button takes input (Selectable::IsInteractable). Click() is what a pointer click on
// the button does (EventSystem.h, Raycaster::Click); tests and the windowed front end call it.
#include "EventHandlers.h"
#include "Selectable.h"
#include "platform/engine/Event.h"

namespace ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  engine::Event<> OnClick;

  // Calls the listeners; false, with no call, when the button takes no clicks now.
  bool Click();

  void OnPointerClick(PointerEventData&) override { Click(); }
};

}  // namespace ui
