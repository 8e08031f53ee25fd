#pragma once
// The persistent root object and its app-lifetime managers.
//
// SuperObject::Instance() builds the root from its template on first read, at the top level,
// and keeps it across scene changes. Managers derive from SuperObject::Behaviour<Self>:
//
//   class InstanceManager final : public SuperObject::Behaviour<InstanceManager> { ... };
//   InstanceManager::Instance()->Return(object);
//
// A manager is built on first read as a child of the root: a copy of its template when the class
// declares a PathAttribute, otherwise a new empty object named after the class with only that
// component. Destroying the root (the restart does) destroys every manager with it; each is built
// anew on its next read. A manager's Awake must not read its own Instance (the build is still
// under way); reading other managers there builds them in turn.
//
// While there is no root (its template is missing or broken), managers are built under a plain
// persistent holder object instead, so a read never yields none for want of a root.
#include <string>

#include "PathAttribute.h"
#include "TypeName.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"

namespace Krothals {

class SuperObject final : public engine::Behaviour {
 public:
  static constexpr PathAttribute<SuperObject> TemplatePath{"Prefabs/System/SuperObject"};

  template <class T>
  class Behaviour;

  // The live root, built on first read; none when the template is missing or has no SuperObject.
  static SuperObject* Instance();
  // Start-up hook (App::AddStartupHook): makes sure the root exists from the first scene on.
  static void OnRuntimeInitialize();

  // The authored template: the root object with its SuperObject component.
  static void BuildTemplate(engine::GameObject& root);

 private:
  // The object managers are built under: the root's, or the holder while there is no root.
  static engine::GameObject* ManagerParent(engine::App& app);

  inline static engine::Ref<SuperObject> instance;
  inline static engine::Ref<engine::GameObject> holder;
};

// The base of app-lifetime managers; T is the manager class itself.
template <class T>
class SuperObject::Behaviour : public engine::Behaviour {
 public:
  // The live manager, built on first read.
  static T* Instance();

 protected:
  Behaviour() = default;
  void OnApplicationQuit() override {}
  // Managers that override this call it.
  void OnDestroy() override {
    if (instance.Get() == static_cast<T*>(this)) instance.Reset();
  }

 private:
  inline static engine::Ref<T> instance;
  inline static bool building = false;
};

template <class T>
T* SuperObject::Behaviour<T>::Instance() {
  if (T* live = instance.Get()) return live;
  if (building) {
    engine::Log::Error(TypeName<T>() + ".Instance read while it is being built");
    return nullptr;
  }
  engine::App* app = engine::App::Current();
  if (!app) return nullptr;
  engine::GameObject* parent = SuperObject::ManagerParent(*app);
  // Building the root may have built this manager already.
  if (T* live = instance.Get()) return live;

  building = true;
  struct Done {
    ~Done() { building = false; }
  } done;
  T* made = nullptr;
  if (const auto path = PathAttribute<T>::GetPath()) {
    engine::GameObject* copy = app->Instantiate(*path, parent);
    made = copy ? copy->GetComponent<T>() : nullptr;
    if (!made) {
      engine::Log::Error(TypeName<T>() + " template \"" + std::string(*path) + "\" is missing or has no " +
                         TypeName<T>() + "; built without it");
      engine::Destroy(copy);
    }
  }
  if (!made) made = app->CreateObject(TypeName<T>(), parent)->template AddComponent<T>();
  instance = made;
  return made;
}

}  // namespace Krothals
