#pragma once
// The tutorial's instruction line at the bottom of the screen. A new text replays the text's
// show animation: the text object is switched off and on again before the text is set.
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace Krothals {

class BottomTextPanel : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<ui::Text> Text;

  void SetText(const std::string& text);

  // The authored panel under `parent`.
  static BottomTextPanel* Build(engine::GameObject& parent);
};

}  // namespace Krothals
