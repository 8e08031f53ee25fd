#include "RobotAnimatorSetter.h"

namespace Krothals {

void RobotAnimatorSetter::SetRobotAnimator(bool isGameAnimator) {
  render::Animator* animator = Animator.Get();
  if (!animator) return;
  animator->SetController(isGameAnimator ? GameAnimator : LobbyAnimator);
}

}  // namespace Krothals
