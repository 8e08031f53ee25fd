#pragma once
// A part attached to a game object. Plain components hold state (the UI toolkit's rect
// transforms, images, texts); Behaviours (Behaviour.h) also get the engine's lifecycle calls.
// A component is made and attached by GameObject::AddComponent<T>(constructor arguments), lives
// as long as its object, and goes earlier when destroyed itself (engine::Destroy).
#include <string>

#include "Object.h"

namespace engine {

class App;
class Behaviour;
class GameObject;

class Component : public Object {
 public:
  GameObject& GetGameObject() const { return *owner_; }
  App& GetApp() const;
  // The object's name.
  const std::string& Name() const;

  // Shortcuts to the object's components (GameObject.h defines them).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class App;
  friend class GameObject;
  virtual Behaviour* asBehaviour() { return nullptr; }

  GameObject* owner_ = nullptr;
  bool destroyed_ = false;
};

}  // namespace engine
