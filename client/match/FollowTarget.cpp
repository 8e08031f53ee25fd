#include "FollowTarget.h"

#include "client/shell/InstanceManager.h"

namespace Krothals {

void FollowTarget::Initialize(engine::GameObject* target, engine::Vector3 offset) {
  Target = target;
  Offset = offset;
  StopRoutine(following);
  following = StartRoutine(Follow(this));
}

engine::Routine FollowTarget::Follow(FollowTarget* self) {
  // The routine stops with its host, so `self` is alive at every resume.
  while (engine::GameObject* target = self->Target.Get()) {
    self->GetGameObject().SetPosition(target->Position() + self->Offset);
    co_await engine::WaitNextFrame();
  }
  InstanceManager::ReturnOrDestroy(&self->GetGameObject());
}

}  // namespace Krothals
