#pragma once
// The view of a tutorial door: its animator's "IsOpen" follows the door.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/views/EntityView.h"

namespace Krothals {

class Door : public engine::Behaviour {
 public:
  render::Animator* ModelAnimator() const { return animator.Get(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Ref<views::EntityView> entityView;
  engine::Ref<render::Animator> animator;
};

}  // namespace Krothals
