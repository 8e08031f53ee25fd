#pragma once
// The view of a skill's sub-object: the Bomber's passive effect left where it was dropped, and the
// Bomber's mine with its warning near the end of its life and its shadow green for the viewer who
// owns it, red for everyone else.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Animator.h"
#include "platform/views/EntityView.h"

namespace Krothals {

class SubObject : public engine::Behaviour {
 public:
  static constexpr const char* kModelPath = "Prefabs/SubObjects/";

  engine::GameObject* Model() const { return model.Get(); }
  render::Animator* ModelAnimator() const { return animator.Get(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void build();

  engine::Ref<views::EntityView> entityView;
  engine::Ref<render::Animator> animator;
  engine::Ref<engine::GameObject> model;
  bool pendingBuild = true;
  int64_t instantiatedId = 0;
};

}  // namespace Krothals
