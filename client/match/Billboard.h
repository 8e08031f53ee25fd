#pragma once
// A sprite that faces the way the main camera faces: every frame it looks along the camera's
// forward direction with the camera's up as up. The camera is the main one at start; without one
// it stays as it is.
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Krothals {

class Billboard : public engine::Behaviour {
 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Ref<engine::GameObject> cameraTransform;
};

}  // namespace Krothals
