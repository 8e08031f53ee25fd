#include "ButtonGradeEffect.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"

namespace Krothals {

void ButtonGradeEffect::SetColor() { tint(kNeutralColor); }

void ButtonGradeEffect::SetColor(int32_t grade) {
  if (grade < 1 || static_cast<size_t>(grade) > gradeColors.size()) return;
  tint(gradeColors[static_cast<size_t>(grade - 1)]);
}

void ButtonGradeEffect::tint(ui::Color color) {
  for (ui::Image* image : GetGameObject().GetComponentsInChildren<ui::Image>(true)) image->SetColor(color);
}

}  // namespace Krothals
