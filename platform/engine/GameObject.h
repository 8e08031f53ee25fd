#pragma once
// A scene object: a node of the scene tree with a name, a layer, an active flag, a placement and
// components. The object is its own transform (placement relative to its parent).
//
// The tree owns its objects: a parent its children (in sibling order), a scene its top-level
// objects. An object belongs to the scene of its top-level ancestor; one created or detached at
// the top level joins the active scene (the scene being built, while a scene builder runs).
//
// Activity: an object is active in the hierarchy when its own flag and every ancestor's are set.
// Changing either calls OnEnable / OnDisable on the behaviours concerned, parents first.
//
// Objects and components are made with App::CreateObject, App::Instantiate and AddComponent, and
// destroyed with engine::Destroy (App.h), which takes effect at the end of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Behaviour.h"
#include "Component.h"
#include "Object.h"
#include "Quaternion.h"
#include "Template.h"
#include "Vector3.h"

namespace engine {

class App;
class Scene;

class GameObject final : public Object {
 public:
  App& GetApp() const { return app_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int32_t Layer() const { return layer_; }
  void SetLayer(int32_t layer) { layer_ = layer; }

  bool ActiveSelf() const { return activeSelf_; }
  // Set from the moment the object (or an ancestor) is destroyed; its OnDisable and OnDestroy
  // calls already see it.
  bool IsDestroyed() const { return destroyed_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Hierarchy.
  GameObject* Parent() const { return parent_; }
  // Moves the object under `parent` (none: the top level of the active scene), as its last
  // child. With keepWorldPlacement its world position, rotation and scale stay as they were;
  // without, its local values stay. Refused (an error is logged) when `parent` is the object
  // itself or one of its descendants, or when either is destroyed.
  void SetParent(GameObject* parent, bool keepWorldPlacement = true);
  int32_t ChildCount() const { return static_cast<int32_t>(children_.size()); }
  GameObject* Child(int32_t index) const { return children_.at(static_cast<size_t>(index)).get(); }
  // Place among its siblings (the scene's top-level objects for a top-level one).
  int32_t SiblingIndex() const;
  void SetSiblingIndex(int32_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
  GameObject& Root();
  bool IsDescendantOf(const GameObject& ancestor) const;
  // The descendant at `path`, names of children separated by '/' ("Panel/Title"), each step taking
  // the first child of that name; inactive objects included. None when a step finds nothing.
  GameObject* Find(std::string_view path) const;
  // The first descendant named `name`, in pre-order; inactive objects included.
  GameObject* FindInDescendants(std::string_view name) const;
  Scene* GetScene() const;
  // The template this object was made from (top of an instantiated tree only), or none.
  const std::shared_ptr<const Template>& SourceTemplate() const { return template_; }

  // Placement. Local values are relative to the parent; world values are computed through the
  // ancestors. LossyScale is the product of the scales down the tree (exact without rotation).
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 position) { localPosition_ = position; }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation) { localRotation_ = rotation; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 scale) { localScale_ = scale; }
  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  Vector3 LossyScale() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

  // Components. AddComponent constructs T with `args` and attaches it; a behaviour gets its Awake
  // and OnEnable at once when the object is active (after the builder, inside a template or scene
  // builder). Returns none on a destroyed object.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(attach(std::make_unique<T>(std::forward<A>(args)...)));
  }
  // Lookups by type find components of T or of classes derived from it.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
  }
  // This object and its descendants in pre-order; inactive ones only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    collectInChildren(found, includeInactive);
    return found;
  }
  // This object, then its ancestors nearest first.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  int32_t ComponentCount() const { return static_cast<int32_t>(components_.size()); }
  Component* ComponentAt(int32_t index) const { return components_.at(static_cast<size_t>(index)).get(); }

 private:
  friend class App;
  friend class Behaviour;
  friend class SceneManager;
  GameObject(App& app, std::string name) : app_(app), name_(std::move(name)) {}

  Component* attach(std::unique_ptr<Component> component);
  std::unique_ptr<GameObject> detach();
  // Sets activeInHierarchy down the tree and lists, parents first, the objects whose flag changed.
  void collectActivityChanges(std::vector<GameObject*>& changed);
  void collectSubtree(std::vector<GameObject*>& out);
  template <class T>
  void collectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    for (const auto& child : children_) child->collectInChildren(found, includeInactive);
  }
  std::vector<std::unique_ptr<GameObject>>& siblings();

  App& app_;
  std::string name_;
  int32_t layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on top-level objects only
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  std::shared_ptr<const Template> template_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
