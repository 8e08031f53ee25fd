#pragma once
// A speech bubble: its text and one pointer object per side. SetDirection shows exactly the
// pointers of that side. The tutorial's talk panel and the lobby tutorial use it.
//
// The bubble keeps its authored size; a caller that fits it to its text sets the size on the
// bubble's RectTransform.
#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace Krothals {

class SpeechBubble : public engine::Behaviour {
 public:
  enum class DirectionType : int32_t { Top = 0, Bottom = 1, Left = 2, Right = 3 };

  struct DirectionObejct {
    SpeechBubble::DirectionType DirectionType = SpeechBubble::DirectionType::Top;
    engine::Ref<engine::GameObject> DirectionObject;
  };

  // Authored.
  engine::Ref<ui::Text> Text;
  std::vector<DirectionObejct> DirectionObejcts;

  void SetDirection(DirectionType direction);

  // The authored bubble under `parent`: a text and one pointer per side, `direction` shown.
  static SpeechBubble* Build(engine::GameObject& parent, DirectionType direction);
};

}  // namespace Krothals
