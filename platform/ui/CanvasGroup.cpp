#include "CanvasGroup.h"

#include "platform/engine/GameObject.h"

namespace ui {

namespace {

// Calls `visit` on each group from `object` up, stopping after one that ignores its parents.
template <class F>
void ForEachGroup(const engine::GameObject& object, F&& visit) {
  for (const engine::GameObject* o = &object; o; o = o->Parent()) {
    if (const CanvasGroup* group = o->GetComponent<CanvasGroup>()) {
      visit(*group);
      if (group->IgnoreParentGroups) return;
    }
  }
}

}  // namespace

float CanvasGroup::AlphaAt(const engine::GameObject& object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.Alpha; });
  return alpha;
}

bool CanvasGroup::InteractableAt(const engine::GameObject& object) {
  bool interactable = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { interactable = interactable && g.Interactable; });
  return interactable;
}

bool CanvasGroup::BlocksRaycastsAt(const engine::GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.BlocksRaycasts; });
  return blocks;
}

}  // namespace ui
