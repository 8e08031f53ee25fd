#include "Ease.h"

#include <cmath>
#include <numbers>

namespace tween {

namespace {

// The overshoot of the back curves: about 10% past the end.
constexpr float kBack = 1.70158f;
// OutElastic swings with a period of 0.3 of the tween and full amplitude.
constexpr float kElasticPeriod = 0.3f;

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::InBack:
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::OutElastic: {
      const float shift = kElasticPeriod / 4;
      return std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * std::numbers::pi_v<float>) / kElasticPeriod) + 1;
    }
  }
  return t;
}

}  // namespace tween
