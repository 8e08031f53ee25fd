#pragma once
// Gives its object back to the pool (or destroys a plain object) once Lifetime seconds have passed
// since it was enabled, counted frame by frame on scaled time, or on unscaled time with
// IgnoreTimescale (it then runs on while the game's time scale is 0). A pooled object taken again
// starts a full new lifetime.
#include "platform/engine/Behaviour.h"

namespace Krothals {

class AutoDestroyWithLifetime : public engine::Behaviour {
 public:
  bool IgnoreTimescale = false;
  float Lifetime = 3;  // seconds

  // Seconds left.
  float CurrentLife() const { return currentLife; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float currentLife = 0;
};

}  // namespace Krothals
