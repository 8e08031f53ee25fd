#pragma once
// The base of per-scene singletons; T is the class itself. The component publishes itself as
// Instance when it is created (Awake) and clears it when destroyed, if it is still the one
// published. There is no check for a second component of the type: the one created last wins, and
// destroying an older one leaves the newer one published. Subclasses that override Awake or
// OnDestroy call the base first.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"

namespace Krothals {

template <class T>
class SceneInstanceBehaviour : public engine::Behaviour {
 public:
  // The live instance, or none (its scene is not loaded). Never builds anything.
  static T* Instance() { return instance.Get(); }

 protected:
  SceneInstanceBehaviour() = default;
  void Awake() override { instance = static_cast<T*>(this); }
  void OnDestroy() override {
    if (instance.Get() == static_cast<T*>(this)) instance.Reset();
  }

 private:
  inline static engine::Ref<T> instance;
};

}  // namespace Krothals
