#pragma once
// The resource cache and the object pools of the client.
//
// Resources loaded through GetResource are kept for the manager's life, by path compared
// ignoring case; a path without a resource is remembered as none. One path is used with one type.
//
// The pool keeps every copy it ever made of each template. A copy is taken (handed out by
// GetFromResources / GetFromSource and not given back), free (under the inactive holder
// "Deactivated Objects"), or destroyed (dropped when a scan of its list meets it). The pool never
// switches a copy's own active flag: taking one detaches it to the top level, which enables it,
// and giving it back parents it under the holder, which disables it, so pooled components reset
// themselves in OnEnable. Each copy carries a ManagedInstance marker; code that may hold a pooled
// or a plain object gives it back when it carries the marker and destroys it otherwise
// (ReturnOrDestroy).
//
// When a scene unloads, the taken copies that belong to it go back to the pool before the scene's
// objects are destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "SuperObject.h"
#include "TypeName.h"
#include "platform/engine/Event.h"
#include "platform/engine/Resource.h"
#include "platform/engine/Template.h"

namespace engine {
class Scene;
}

namespace Krothals {

class InstanceManager final : public SuperObject::Behaviour<InstanceManager> {
 public:
  // The marker of a copy made by the pool. It also records whether the copy is taken, so that
  // taking and giving back allocate nothing.
  class ManagedInstance final : public engine::Component {
   private:
    friend class InstanceManager;
    uint64_t owner = 0;  // the identity of the manager that made it
    bool taken = false;
  };

  // The cached resource at `path`, loaded on the first ask; none when there is none, or (an error
  // logged) when the path holds another type.
  template <class T>
  std::shared_ptr<T> GetResource(std::string_view path);

  // A taken copy of the template at `path`, at the top level; none when there is no template.
  engine::GameObject* GetFromResources(std::string_view path);
  // The T component of such a copy; none, with an error logged, when the template is missing or
  // its copy has no T (that copy goes back to the pool).
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  T* GetFromResources(std::string_view path);
  // Take a copy only when `object` is none; otherwise leave it.
  void GetFromResources(engine::Ref<engine::GameObject>& object, std::string_view path);
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  void GetFromResources(engine::Ref<T>& component, std::string_view path);

  // A taken copy of a template the caller holds: the free copy made last, or a new one.
  engine::GameObject* GetFromSource(const std::shared_ptr<const engine::Template>& source);

  // Gives back every taken copy in the object's tree (itself and inactive children included),
  // children before their parents. Objects that are not taken copies stay where they are.
  void Return(engine::GameObject* object);
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  void Return(T* component) {
    if (component) Return(&component->GetGameObject());
  }
  // Give back what the reference holds, if anything, and clear it.
  void Return(engine::Ref<engine::GameObject>& object);
  template <class T>
    requires std::is_base_of_v<engine::Component, T>
  void Return(engine::Ref<T>& component) {
    Return(component.Get());
    component.Reset();
  }

  // A pooled copy (it carries the marker) goes back to the pool; any other object is destroyed.
  static void ReturnOrDestroy(engine::GameObject* object);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Pool {
    std::shared_ptr<const engine::Template> Source;
    std::vector<engine::Ref<ManagedInstance>> Copies;  // creation order; gone with their object
  };

  std::shared_ptr<engine::Resource> cachedResource(std::string_view path);
  static void logWrongType(std::string_view path, const engine::Resource& found, const std::string& wanted);
  static void logNoComponent(std::string_view path, const std::string& wanted);
  // Gives back the taken copies in the tree, in reverse hierarchy order (children first).
  void giveBack(engine::GameObject& object, engine::GameObject& holder);
  void onSceneUnloaded(engine::Scene& scene);

  std::unordered_map<std::string, std::shared_ptr<engine::Resource>> sourceLists;
  std::unordered_map<const engine::Template*, Pool> objectLists;
  // Set once per manager: markers of an earlier manager (before a restart) are not this one's.
  uint64_t identity = 0;
  engine::Ref<engine::GameObject> deactivatedObjectContainer;
  engine::Event<engine::Scene&>::Subscription sceneUnloaded = 0;
};

template <class T>
std::shared_ptr<T> InstanceManager::GetResource(std::string_view path) {
  std::shared_ptr<engine::Resource> found = cachedResource(path);
  if (!found) return nullptr;
  std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(found);
  if (!typed) logWrongType(path, *found, TypeName<T>());
  return typed;
}

template <class T>
  requires std::is_base_of_v<engine::Component, T>
T* InstanceManager::GetFromResources(std::string_view path) {
  engine::GameObject* copy = GetFromResources(path);
  T* component = copy ? copy->GetComponent<T>() : nullptr;
  if (!component) {
    logNoComponent(path, TypeName<T>());
    Return(copy);
  }
  return component;
}

template <class T>
  requires std::is_base_of_v<engine::Component, T>
void InstanceManager::GetFromResources(engine::Ref<T>& component, std::string_view path) {
  if (!component) component = GetFromResources<T>(path);
}

}  // namespace Krothals
