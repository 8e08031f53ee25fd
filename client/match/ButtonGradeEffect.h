#pragma once
// The flash over a button when what it stands for gains a grade (a power level, a heal kit): every
// image under the effect takes one colour.
#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Color.h"

namespace Krothals {

class ButtonGradeEffect : public engine::Behaviour {
 public:
  // The neutral tint: (255, 255, 255, 150) in bytes.
  static constexpr ui::Color kNeutralColor{1, 1, 1, 150.0f / 255.0f};

  // Authored: entry g - 1 is the colour of grade g.
  std::vector<ui::Color> gradeColors;

  // Every image at or under the effect's object, inactive ones included, takes the neutral tint.
  void SetColor();
  // Every image takes the colour of `grade`; a grade without an entry changes nothing.
  void SetColor(int32_t grade);

 private:
  void tint(ui::Color color);
};

}  // namespace Krothals
