#pragma once
// A fixed set of instances of one component for one scene list: made at once, handed out first in
// first out, never grown. A free instance's object is inactive.
//
//   pool = SimpleObjectPool<KillLogSlot>::Initialize(firstSlot, 5);
//   KillLogSlot* slot = pool->Get();   // none when all five are out
//   pool->Return(slot);
//
// Items that derive from SimpleObjectPool<T>::IObject are told their pool when taken. The pool
// lives as long as its owner holds it; items hold it weakly.
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/engine/App.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace Krothals {

template <class T>
class SimpleObjectPool : public std::enable_shared_from_this<SimpleObjectPool<T>> {
 public:
  class IObject {
   public:
    virtual ~IObject() = default;
    std::weak_ptr<SimpleObjectPool<T>> Pool;
  };

  // A pool of `count` inactive instances: `first` (an instance already placed in the scene, made
  // from a template) and count - 1 copies of its object under the same parent.
  static std::shared_ptr<SimpleObjectPool> Initialize(T* first, int32_t count);

  // The free instance that was given back (or made) first, activated; none when all are out.
  T* Get();
  // Deactivates the instance and queues it, then raises OnReturned. An instance that is already
  // free is left alone, so that it can never be handed out twice.
  void Return(T* instance);

  engine::Event<T*> OnReturned;

 private:
  SimpleObjectPool() = default;
  bool isFree(const T* instance) const;

  std::deque<engine::Ref<T>> pooledInstances;
};

template <class T>
std::shared_ptr<SimpleObjectPool<T>> SimpleObjectPool<T>::Initialize(T* first, int32_t count) {
  std::shared_ptr<SimpleObjectPool> pool(new SimpleObjectPool());
  if (!first) return pool;
  engine::GameObject& original = first->GetGameObject();
  pool->pooledInstances.emplace_back(first);
  original.SetActive(false);
  for (int32_t i = 1; i < count; ++i) {
    engine::GameObject* copy = original.GetApp().Instantiate(original, original.Parent());
    if (!copy) break;  // the engine has said why
    if (T* instance = copy->GetComponent<T>()) pool->pooledInstances.emplace_back(instance);
  }
  return pool;
}

template <class T>
T* SimpleObjectPool<T>::Get() {
  while (!pooledInstances.empty()) {
    T* instance = pooledInstances.front().Get();
    pooledInstances.pop_front();
    if (!instance) continue;  // destroyed with its scene or by its user
    if (auto* item = dynamic_cast<IObject*>(instance)) item->Pool = this->weak_from_this();
    instance->GetGameObject().SetActive(true);
    return instance;
  }
  return nullptr;
}

template <class T>
void SimpleObjectPool<T>::Return(T* instance) {
  if (!instance || isFree(instance)) return;
  instance->GetGameObject().SetActive(false);
  pooledInstances.emplace_back(instance);
  OnReturned.Invoke(instance);
}

template <class T>
bool SimpleObjectPool<T>::isFree(const T* instance) const {
  for (const engine::Ref<T>& free : pooledInstances) {
    if (free.Get() == instance) return true;
  }
  return false;
}

}  // namespace Krothals
