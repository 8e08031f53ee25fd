#pragma once
// Process-wide list of the component types and heap-list element types a frame can hold, in
// registration order (the order stores are laid out and serialized in). Registration happens once,
// before the first frame is made; ids never change afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "ByteRuns.h"
#include "FieldNames.h"
#include "FrameSerializer.h"
#include "ValueGather.h"

namespace simkit {

using SerializeFn = void (*)(void* value, FrameSerializer& s);

struct TypeEntry {
  std::string Name;
  int32_t Size;
  // The bytes of one value that its serialization streams (see ByteRuns.h).
  std::vector<ByteRun> Runs;
  // The same bytes by field name, for desync reports (see FieldNames.h).
  std::vector<NamedField> Fields;
  // The copy of an array of values' runs that the frame writer gathers with.
  ValueGather Gather;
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
    static_assert(IsRecord<T> || !HasSerialize<T>, "a custom routine would disagree with the byte runs");
    if (ComponentTypeId<T>::Value < 0) {
      ComponentTypeId<T>::Value = static_cast<int32_t>(components_.size());
      components_.push_back({name, static_cast<int32_t>(sizeof(T)), SerializedRuns<T>(), NamedFieldsOf<T>(),
                            ValueGather::For<T>()});
    }
    return ComponentTypeId<T>::Value;
  }
  template <class T>
  int32_t RegisterListElement(const std::string& name) {
    static_assert(IsRecord<T> || !HasSerialize<T>, "a custom routine would disagree with the byte runs");
    if (ListElementTypeId<T>::Value < 0) {
      ListElementTypeId<T>::Value = static_cast<int32_t>(elements_.size());
      elements_.push_back({name, static_cast<int32_t>(sizeof(T)), SerializedRuns<T>(), NamedFieldsOf<T>(),
                            ValueGather::For<T>()});
    }
    return ListElementTypeId<T>::Value;
  }

  const std::vector<TypeEntry>& Components() const { return components_; }
  const std::vector<TypeEntry>& ListElements() const { return elements_; }

 private:
  std::vector<TypeEntry> components_;
  std::vector<TypeEntry> elements_;
};

}  // namespace simkit
