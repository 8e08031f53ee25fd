#include "GameObject.h"

#include <fmt/core.h>

#include <algorithm>

#include "App.h"
#include "Log.h"
#include "Scene.h"
#include "SceneManager.h"

namespace engine {

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  app_.refreshActivity(*this);
}

void GameObject::collectActivityChanges(std::vector<GameObject*>& changed) {
  const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (active == activeInHierarchy_) return;
  activeInHierarchy_ = active;
  changed.push_back(this);
  for (auto& child : children_) child->collectActivityChanges(changed);
}

void GameObject::collectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (auto& child : children_) child->collectSubtree(out);
}

std::vector<std::unique_ptr<GameObject>>& GameObject::siblings() {
  return parent_ ? parent_->children_ : scene_->roots_;
}

std::unique_ptr<GameObject> GameObject::detach() {
  auto& list = siblings();
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& o) { return o.get() == this; });
  std::unique_ptr<GameObject> self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  scene_ = nullptr;
  return self;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPlacement) {
  if (destroyed_ || (parent && parent->destroyed_)) {
    Log::Error(fmt::format("SetParent of \"{}\" refused: a destroyed object takes no part in the tree", name_));
    return;
  }
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    Log::Error(fmt::format("SetParent of \"{}\" refused: \"{}\" lies under it", name_, parent->name_));
    return;
  }
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();
  std::unique_ptr<GameObject> self = detach();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    scene_ = &app_.Scenes().targetForNewRoot();
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorldPlacement) {
    SetPosition(position);
    SetRotation(rotation);
    localScale_ = parent_ ? Vector3::Unscale(scale, parent_->LossyScale()) : scale;
  }
  app_.refreshActivity(*this);
}

int32_t GameObject::SiblingIndex() const {
  const auto& list = const_cast<GameObject*>(this)->siblings();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int32_t>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int32_t index) {
  auto& list = siblings();
  const int32_t from = SiblingIndex();
  const int32_t to = std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1);
  if (from < to) {
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  } else if (to < from) {
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  }
}

GameObject& GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_) {
    if (o == &ancestor) return true;
  }
  return false;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* at = this;
  bool stepped = false;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    for (const auto& child : at->children_) {
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    stepped = true;
  }
  return stepped ? const_cast<GameObject*>(at) : nullptr;
}

GameObject* GameObject::FindInDescendants(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (GameObject* found = child->FindInDescendants(name)) return found;
  }
  return nullptr;
}

Scene* GameObject::GetScene() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

Vector3 GameObject::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void GameObject::SetPosition(Vector3 position) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

Quaternion GameObject::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void GameObject::SetRotation(Quaternion rotation) {
  localRotation_ = parent_ ? parent_->Rotation().Inverse() * rotation : rotation;
}

Vector3 GameObject::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 GameObject::TransformPoint(Vector3 local) const {
  const Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 GameObject::InverseTransformPoint(Vector3 world) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Vector3::Unscale(localRotation_.Inverse() * (inParent - localPosition_), localScale_);
}

Component* GameObject::attach(std::unique_ptr<Component> component) {
  if (destroyed_) {
    Log::Error(fmt::format("AddComponent on \"{}\" refused: the object is destroyed", name_));
    return nullptr;
  }
  component->owner_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  if (Behaviour* b = raw->asBehaviour()) {
    if (app_.buildDepth_ > 0) {
      b->inBuild_ = true;
      app_.buildPending_.push_back(b);
    } else {
      app_.reconcile(*b);
    }
  }
  return raw;
}

}  // namespace engine
