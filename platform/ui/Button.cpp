#include "Button.h"

namespace ui {

bool Button::Click() {
  if (!Interactable || !IsActiveAndEnabled()) return false;
  OnClick.Invoke();
  return true;
}

}  // namespace ui
