#include "AutoDestroyWithLifetime.h"

#include "InstanceManager.h"
#include "platform/engine/App.h"

namespace Krothals {

void AutoDestroyWithLifetime::OnEnable() { currentLife = Lifetime; }

void AutoDestroyWithLifetime::Update() {
  const engine::Time& time = GetApp().Time();
  currentLife -= static_cast<float>(IgnoreTimescale ? time.UnscaledDeltaTime() : time.DeltaTime());
  if (currentLife <= 0) InstanceManager::ReturnOrDestroy(&GetGameObject());
}

}  // namespace Krothals
