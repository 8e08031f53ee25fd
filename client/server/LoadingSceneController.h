#pragma once
// The "Loading" scene shown before a match: three tip panels, either tips 1 to 3 or tips 4 to 6,
// and, for the offline exercise game, the switch to "Game" 2 s after the scene has started.
#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
class Scene;
}

namespace Krothals {

class LoadingSceneController final : public engine::Behaviour {
 public:
  struct TipPanel {
    engine::Ref<ui::Text> Title;
    engine::Ref<ui::Text> Description;
    engine::Ref<ui::Image> Image;
  };

  static constexpr const char* kSceneName = "Loading";
  static constexpr const char* kGameScene = "Game";
  static constexpr const char* kExerciseStartEvent = "excercise_game_start";
  static constexpr double kExerciseDelaySeconds = 2;
  static constexpr int kPanelCount = 3;
  static constexpr int kTipCount = 6;
  // The pictures of tips 1 to 6 are the sprites "Sprites/LoadingTip/Tip<n>".
  static constexpr const char* kTipSpritePath = "Sprites/LoadingTip/Tip";

  std::vector<TipPanel> TipPanels;
  std::array<std::shared_ptr<const engine::Sprite>, kTipCount> TipSprites;

  // The authored scene: a canvas with the three panels and the controller.
  static void BuildScene(engine::Scene& scene);

 protected:
  void Start() override;

 private:
  engine::Routine startExerciseGame();
};

}  // namespace Krothals
