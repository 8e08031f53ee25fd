#pragma once
// Gives its object back to the pool (or destroys a plain object) Lifetime seconds of scaled time
// after it was enabled, through one timed call: while the game's time scale is 0 it waits. A
// pooled object taken again starts a full new lifetime.
#include "platform/engine/Behaviour.h"

namespace Krothals {

class AutoDestroyWithLifetimeInvoke : public engine::Behaviour {
 public:
  float Lifetime = 3;  // seconds

  // Cancels the pending give-back, if any, and schedules it Lifetime seconds from now.
  void StartInvoke();
  // Sets Lifetime and restarts the timer.
  void SetLifeTime(float lifeTime);

 protected:
  void OnEnable() override { StartInvoke(); }

 private:
  TimedCallId pending = 0;
};

}  // namespace Krothals
