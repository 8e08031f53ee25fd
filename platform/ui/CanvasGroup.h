#pragma once
// A canvas group sets, for its object and everything below it, how opaque the graphics are, whether
// the controls take input, and whether the graphics catch the pointer at all. Groups nest: the
// alphas multiply and either flag off in any group above turns it off, up to and including a group
// with IgnoreParentGroups.
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

namespace ui {

class CanvasGroup : public engine::Component {
 public:
  float Alpha = 1;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;

  // What the groups at and above `object` give it.
  static float AlphaAt(const engine::GameObject& object);
  static bool InteractableAt(const engine::GameObject& object);
  static bool BlocksRaycastsAt(const engine::GameObject& object);
};

}  // namespace ui
