#pragma once
// Centres an item of a scroll view in its visible area (MaskTransform), by moving the scroll view's
// normalized position, at once with Snap or by a tween of AnimTime seconds (the default ease).
// Only the axes the scroll view scrolls, with content larger than the view, move; the others
// keep their value. Outside an unrestricted movement the position stays within [0, 1].
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Vector2.h"

namespace Krothals {

class ScrollViewEnsureVisible : public engine::Behaviour {
 public:
  float AnimTime = 0.15f;
  bool Snap = false;
  engine::Ref<ui::RectTransform> MaskTransform;  // the visible area

  void CenterOnItem(const ui::RectTransform& target);
  // The normalized position that centres `target`; the current one when nothing can move.
  ui::Vector2 CenteredPosition(const ui::RectTransform& target) const;

 protected:
  void Awake() override;

 private:
  engine::Ref<ui::ScrollRect> scrollRect;
  engine::Ref<ui::RectTransform> scrollTransform;
  engine::Ref<ui::RectTransform> content;
};

}  // namespace Krothals
