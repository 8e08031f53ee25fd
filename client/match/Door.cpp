#include "Door.h"

#include "Character.h"
#include "simulation/model/Door.h"

namespace Krothals {

void Door::Awake() {
  entityView = GetComponent<views::EntityView>();
  animator = GetGameObject().GetComponentInChildren<render::Animator>(true);
}

void Door::Update() {
  views::EntityView* view = entityView.Get();
  Sim::Frame* frame = BoundFrameOf(view);
  render::Animator* a = animator.Get();
  const auto* door = frame ? frame->TryGet<Sim::Door>(view->EntityRef()) : nullptr;
  if (a && door) a->SetBool("IsOpen", door->IsOpen);
}

}  // namespace Krothals
