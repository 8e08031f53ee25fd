#include "Button.h"

namespace ui {

bool Button::Click() {
  if (!IsInteractable()) return false;
  OnClick.Invoke();
  return true;
}

}  // namespace ui
