#pragma once
// The full-screen blocker behind each popup: it catches every touch meant for what lies below
// (transparent or not) and, by default, dims it.
#include "PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace Krothals {

class PopupBlocker final : public engine::Behaviour {
 public:
  static constexpr PathAttribute<PopupBlocker> TemplatePath{"Prefabs/System/PopupBlocker"};
  static constexpr ui::Color DimmedColor{0.125f, 0.125f, 0.125f, 0.75f};
  static constexpr ui::Color TransparentColor{0, 0, 0, 0};

  // The image covering the screen.
  engine::Ref<ui::Image> Image;

  void SetDimmed(bool dimmed);

  // The authored template: a stretched image that takes raycasts.
  static void BuildTemplate(engine::GameObject& root);
};

}  // namespace Krothals
