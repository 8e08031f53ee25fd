#pragma once
// Fits a rectangle to the screen's safe area when it starts: with a safe area that starts a pixels
// from the left (b from the bottom), the rectangle is inset by a / 1.5 canvas units on the left
// and on the right (and b / 1.5 at the bottom) as its flags say, and each UnsafeArea rectangle is
// pushed out by the same amounts, so that backgrounds still reach the screen's edges.
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

class SafeAreaHelper : public engine::Behaviour {
 public:
  // Safe-area pixels per canvas unit.
  static constexpr float PixelsPerUnit = 1.5f;

  std::vector<engine::Ref<ui::RectTransform>> UnsafeArea;
  bool IsSafeLeft = true;
  bool IsSafeRight = true;
  bool isSafeBottom = false;

 protected:
  void Start() override;
};

}  // namespace Krothals
