#pragma once
// A template object ("Prefabs/..."): a builder that makes one object tree. App::Instantiate makes
// each copy fresh: it creates the root (named after the template), lets the builder add its
// components, children and field values, names the root "<name>(Clone)" and only then gives the
// new behaviours their Awake and OnEnable, so that they see the finished tree.
#include <functional>

#include "Resource.h"

namespace engine {

class GameObject;

class Template final : public Resource {
 public:
  using Builder = std::function<void(GameObject& root)>;
  explicit Template(Builder builder) : builder_(std::move(builder)) {}
  const Builder& GetBuilder() const { return builder_; }

 private:
  Builder builder_;
};

}  // namespace engine
