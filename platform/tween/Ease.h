#pragma once
// Easing curves: each maps the share of a tween's time that has passed, t in [0, 1], to the share
// of the way from the start value to the end value. Every curve gives 0 at 0 and 1 at 1; the back
// curves overshoot (InBack dips below 0 first, OutBack passes 1 before settling) and OutElastic
// swings about 1.
namespace tween {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InCirc,
  InBack,
  OutBack,
  OutElastic,
};

// The curve of a tween that is given none.
inline constexpr Ease DefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

}  // namespace tween
