#include "AutoDestroyWithLifetimeInvoke.h"

#include "InstanceManager.h"

namespace Krothals {

void AutoDestroyWithLifetimeInvoke::StartInvoke() {
  if (pending != 0) CancelInvoke(pending);
  // Timed calls are dropped with their behaviour, so `this` is alive whenever this one runs.
  pending = Invoke(
      [this] {
        pending = 0;
        InstanceManager::ReturnOrDestroy(&GetGameObject());
      },
      Lifetime);
}

void AutoDestroyWithLifetimeInvoke::SetLifeTime(float lifeTime) {
  Lifetime = lifeTime;
  StartInvoke();
}

}  // namespace Krothals
