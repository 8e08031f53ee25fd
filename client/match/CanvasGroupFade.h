#pragma once
// A tween of a canvas group's alpha with the group as its target (tween::Kill of the group stops
// it); it stops writing once the group is gone.
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace Krothals {

inline tween::Tween FadeCanvasGroup(ui::CanvasGroup& group, float end, double duration) {
  engine::Ref<ui::CanvasGroup> ref(&group);
  return tween::To<float>(
             group.GetApp(), [ref] { return ref ? ref->Alpha : 0.0f; },
             [ref](float a) {
               if (ref) ref->Alpha = a;
             },
             end, duration)
      .SetTarget(static_cast<const engine::Object*>(&group));
}

}  // namespace Krothals
