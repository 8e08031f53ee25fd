#include "Selectable.h"

#include "CanvasGroup.h"
#include "platform/engine/GameObject.h"

namespace ui {

bool Selectable::IsInteractable() const {
  return Interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(GetGameObject());
}

}  // namespace ui
