#pragma once
// A full screen of a scene, switched by the scene's UIController. A switch activates the screen's
// object, runs OnLoading to its end, then calls OnEnter; switching away deactivates the object,
// then calls OnExit.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class ScreenBase : public engine::Behaviour {
 public:
  // The screen has been activated and has finished loading.
  virtual void OnEnter() {}
  // The screen has just been deactivated.
  virtual void OnExit() {}
  // Runs after the screen's object has been activated and before OnEnter; by default one frame.
  virtual engine::Routine OnLoading();

 protected:
  ScreenBase() = default;
};

}  // namespace Krothals
