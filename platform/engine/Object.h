#pragma once
// The base of everything the engine owns in a scene: game objects and their components.
//
// An object is alive from its creation until its destruction takes effect (at the end of the frame
// in which it was destroyed, or when its scene is unloaded). Code that keeps an object across
// frames holds a Ref<T> (Ref.h), which tests false from then on; raw pointers are for the moment.
#include <cstdint>

namespace engine {

template <class T>
class Ref;

namespace detail {

// The liveness record shared by an object and the Refs to it. The object and each Ref hold one
// count; the record outlives the object while Refs remain. Main thread only, so plain integers.
struct Lifeline {
  int32_t Count = 1;
  bool Alive = true;
};

inline void Retain(Lifeline* life) { ++life->Count; }
inline void Release(Lifeline* life) {
  if (--life->Count == 0) delete life;
}

}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // True until the object's destruction takes effect.
  bool IsAlive() const { return life_->Alive; }

 protected:
  Object() : life_(new detail::Lifeline) {}

 private:
  template <class T>
  friend class Ref;
  friend class App;

  void markDead() { life_->Alive = false; }

  detail::Lifeline* life_;
};

}  // namespace engine
