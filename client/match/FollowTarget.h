#pragma once
// An effect that rides on a moving object: every frame its position is the target's plus Offset;
// once the target is gone it goes back to the object pool when it is a pooled copy and is
// destroyed otherwise.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Vector3.h"

namespace Krothals {

class FollowTarget : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> Target;
  engine::Vector3 Offset;

  // Stores both and starts following (placed at once), in place of any earlier follow.
  void Initialize(engine::GameObject* target, engine::Vector3 offset);

 private:
  static engine::Routine Follow(FollowTarget* self);

  engine::RoutineHandle following;
};

}  // namespace Krothals
