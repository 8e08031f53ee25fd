#pragma once
// Process-wide list of the component types and heap-list element types a frame can hold, in
// registration order (the order stores are laid out and serialized in). Registration happens once,
// before the first frame is made; ids never change afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "FrameSerializer.h"

namespace simkit {

using SerializeFn = void (*)(void* value, FrameSerializer& s);

struct TypeEntry {
  std::string Name;
  int32_t Size;
  SerializeFn Serialize;
};

template <class T>
struct ComponentTypeId {
  static inline int32_t Value = -1;
};
template <class T>
struct ListElementTypeId {
  static inline int32_t Value = -1;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  // Registers T once; later calls return the id it already has.
  template <class T>
  int32_t RegisterComponent(const std::string& name) {
    if (ComponentTypeId<T>::Value < 0) {
      ComponentTypeId<T>::Value = static_cast<int32_t>(components_.size());
      components_.push_back({name, static_cast<int32_t>(sizeof(T)), &SerializeAs<T>});
    }
    return ComponentTypeId<T>::Value;
  }
  template <class T>
  int32_t RegisterListElement(const std::string& name) {
    if (ListElementTypeId<T>::Value < 0) {
      ListElementTypeId<T>::Value = static_cast<int32_t>(elements_.size());
      elements_.push_back({name, static_cast<int32_t>(sizeof(T)), &SerializeAs<T>});
    }
    return ListElementTypeId<T>::Value;
  }

  const std::vector<TypeEntry>& Components() const { return components_; }
  const std::vector<TypeEntry>& ListElements() const { return elements_; }

 private:
  template <class T>
  static void SerializeAs(void* value, FrameSerializer& s) {
    s.Stream(*static_cast<T*>(value));
  }

  std::vector<TypeEntry> components_;
  std::vector<TypeEntry> elements_;
};

}  // namespace simkit
