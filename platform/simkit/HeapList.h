#pragma once
// Fixed-capacity lists on a frame's heap. A component holds a ListPtr (the heap offset, 0 = null);
// the frame resolves it to a HeapList view whose elements live inside the frame's block, so the
// list is copied, serialized and checksummed with the frame.
#include <cstdint>
#include <cstring>

#include "SimulationError.h"
#include "ValueTypes.h"

namespace simkit {

template <class T>
struct ListPtr {
  Ptr Value;

  constexpr bool IsNull() const { return Value.IsNull(); }
  constexpr bool operator==(const ListPtr&) const = default;
};

// What precedes the elements of a list block.
struct ListHeader {
  int32_t Count;
  int32_t Capacity;
};

// A view of one list. Elements keep the order they were added in; the list never grows past its
// capacity. Valid while its frame lives.
template <class T>
class HeapList {
 public:
  HeapList() = default;
  HeapList(ListHeader* header) : header_(header) {}

  bool IsValid() const { return header_ != nullptr; }
  int32_t Count() const { return header_ ? header_->Count : 0; }
  int32_t Capacity() const { return header_ ? header_->Capacity : 0; }
  bool IsFull() const { return Count() >= Capacity(); }

  T& operator[](int32_t i) const {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(Count())) throw SimulationError("list index out of range");
    return Elements()[i];
  }
  T* begin() const { return header_ ? Elements() : nullptr; }
  T* end() const { return header_ ? Elements() + header_->Count : nullptr; }

  // Appends; false (and nothing changes) when the list is full or null.
  bool Add(const T& value) {
    if (!header_ || header_->Count >= header_->Capacity) return false;
    Elements()[header_->Count++] = value;
    return true;
  }
  // Removes element i, keeping the order of the rest.
  void RemoveAt(int32_t i) {
    (void)(*this)[i];
    T* e = Elements();
    std::memmove(static_cast<void*>(e + i), e + i + 1, sizeof(T) * (header_->Count - i - 1));
    --header_->Count;
    std::memset(static_cast<void*>(e + header_->Count), 0, sizeof(T));
  }
  void Clear() {
    if (!header_) return;
    std::memset(static_cast<void*>(Elements()), 0, sizeof(T) * header_->Count);
    header_->Count = 0;
  }

 private:
  T* Elements() const { return reinterpret_cast<T*>(header_ + 1); }
  ListHeader* header_ = nullptr;
};

static_assert(sizeof(ListHeader) == 8, "list elements start 8 bytes into the block");

}  // namespace simkit
