#pragma once
// A spinning decoration: every frame its object turns about its own axes by Euler x Speed degrees
// per second of scaled time.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Vector3.h"

namespace Krothals {

class Rotater2 : public engine::Behaviour {
 public:
  float Speed = 5;
  engine::Vector3 Euler;  // degrees per second, before Speed

 protected:
  void Update() override;
};

}  // namespace Krothals
