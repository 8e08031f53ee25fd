#pragma once
// The lobby scene's own popup layers (an older mechanism than PopupManager), reached only through
// CloseAll.
#include <vector>

#include "PopupBase.h"
#include "SceneInstanceBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Krothals {

class UIPopupController final : public SceneInstanceBehaviour<UIPopupController> {
 public:
  std::vector<engine::Ref<PopupBase>> PopupList;
  // The in-scene popup layers, bottom first.
  std::vector<engine::Ref<engine::GameObject>> PopupDepth;
  engine::Ref<engine::GameObject> Dim;

  // Moves every child of every layer under the controller (keeping world placement) and
  // deactivates it.
  void CloseAll();
};

}  // namespace Krothals
