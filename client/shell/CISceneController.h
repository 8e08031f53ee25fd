#pragma once
// The intro scene's controller: the intro calls LoadTitleScene when it has finished.
#include "platform/engine/Behaviour.h"

namespace Krothals {

class CISceneController final : public engine::Behaviour {
 public:
  static constexpr const char* kTitleScene = "Title";

  // Loads "Title" in place of every loaded scene.
  void LoadTitleScene();
};

}  // namespace Krothals
