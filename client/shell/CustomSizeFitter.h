#pragma once
// Keeps a rectangle as wide as another one plus a padding, and at least MinimumWidth when that is
// above 0; the height stays its own. Follows the target every frame once started.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

class CustomSizeFitter : public engine::Behaviour {
 public:
  engine::Ref<ui::RectTransform> Target;
  float WidthFadding = 0;  // added width
  float MinimumWidth = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<ui::RectTransform> rectTransform;
  bool started = false;
};

}  // namespace Krothals
