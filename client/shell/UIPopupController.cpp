#include "UIPopupController.h"

namespace Krothals {

void UIPopupController::CloseAll() {
  for (const engine::Ref<engine::GameObject>& layerRef : PopupDepth) {
    engine::GameObject* layer = layerRef.Get();
    if (!layer) continue;
    while (layer->ChildCount() > 0) {
      engine::GameObject* child = layer->Child(0);
      child->SetParent(&GetGameObject(), true);
      child->SetActive(false);
    }
  }
}

}  // namespace Krothals
