#pragma once
// Simulation events for behaviours: subscriptions to a match's EventDispatcher made on behalf of
// a scene object's behaviour.
//
//   views::Subscribe<Sim::EventCharacterDamaged>(runner.Events(), *this, [this](const auto& e) { ... });
//
// By default an event reaches the listener only while it is active and enabled (between its
// OnEnable and OnDisable); an event that finds it otherwise is dropped for it, never kept for
// later. Delivery::Always delivers while it is inactive or disabled too. Either way nothing is
// delivered once the behaviour is gone, and its subscription is removed at the first event that
// finds it gone, so a destroyed listener never has to unsubscribe (it may, with the id).
#include <functional>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/EventDispatcher.h"

namespace views {

enum class Delivery { WhileActiveAndEnabled, Always };

namespace detail {

// The delivery condition of `listener`; it unsubscribes `*id` from `events` once the listener is gone.
inline simkit::EventDispatcher::Condition ListenerCondition(simkit::EventDispatcher& events, engine::Behaviour& listener,
                                                            Delivery delivery, std::shared_ptr<int64_t> id) {
  return [&events, ref = engine::Ref<engine::Behaviour>(&listener), delivery, id = std::move(id)] {
    const engine::Behaviour* alive = ref.Get();
    if (!alive) {
      if (*id != 0) events.Unsubscribe(*id);
      *id = 0;
      return false;
    }
    return delivery == Delivery::Always || alive->IsActiveAndEnabled();
  };
}

}  // namespace detail

// The condition alone, for a subscription made by hand: true while `listener` is active and enabled.
inline simkit::EventDispatcher::Condition WhileActiveAndEnabled(const engine::Behaviour& listener) {
  return [ref = engine::Ref<engine::Behaviour>(const_cast<engine::Behaviour*>(&listener))] {
    const engine::Behaviour* alive = ref.Get();
    return alive && alive->IsActiveAndEnabled();
  };
}

template <class E>
simkit::EventDispatcher::SubscriptionId Subscribe(simkit::EventDispatcher& events, engine::Behaviour& listener,
                                                  std::function<void(const E&)> handler,
                                                  Delivery delivery = Delivery::WhileActiveAndEnabled) {
  auto id = std::make_shared<int64_t>(0);
  *id = events.Subscribe<E>(std::move(handler), detail::ListenerCondition(events, listener, delivery, id));
  return *id;
}

// Told when an event of class E delivered from a predicted tick is cancelled, under the same rules.
template <class E>
simkit::EventDispatcher::SubscriptionId SubscribeCancelled(simkit::EventDispatcher& events, engine::Behaviour& listener,
                                                           std::function<void(const E&)> handler,
                                                           Delivery delivery = Delivery::WhileActiveAndEnabled) {
  auto id = std::make_shared<int64_t>(0);
  *id = events.SubscribeCancelled<E>(std::move(handler), detail::ListenerCondition(events, listener, delivery, id));
  return *id;
}

}  // namespace views
