#pragma once
// Swaps a robot model's animation controller between its match and lobby editions.
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/render/AnimatorController.h"

namespace Krothals {

class RobotAnimatorSetter : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<render::Animator> Animator;
  std::shared_ptr<const render::AnimatorController> GameAnimator;
  std::shared_ptr<const render::AnimatorController> LobbyAnimator;

  // The animator's controller becomes GameAnimator when `isGameAnimator`, LobbyAnimator otherwise.
  void SetRobotAnimator(bool isGameAnimator);
};

}  // namespace Krothals
