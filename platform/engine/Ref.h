#pragma once
// A weak handle to an engine object: it tests false once the object's destruction has taken
// effect, and never keeps the object alive. Copy it freely; keep it in fields and statics, even
// past the App that owned the object.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target), life_(target ? static_cast<const Object*>(target)->life_ : nullptr) {
    if (life_) detail::Retain(life_);
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) {
    if (life_) detail::Retain(life_);
  }
  Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
    other.ptr_ = nullptr;
    other.life_ = nullptr;
  }
  Ref& operator=(Ref other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(life_, other.life_);
    return *this;
  }
  ~Ref() {
    if (life_) detail::Release(life_);
  }

  // The object, or nullptr once it is gone.
  T* Get() const { return life_ && life_->Alive ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Holders of the object's liveness record: the object until it is freed, and each Ref to it.
  int32_t LifeCount() const { return life_ ? life_->Count : 0; }

  // The same object as a U, or none when it is gone or is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  void Reset() { *this = Ref(); }

  // Two Refs are equal when they reach the same live object; every Ref to a gone object equals none.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  T* ptr_ = nullptr;
  detail::Lifeline* life_ = nullptr;
};

}  // namespace engine
