// Simulation events for behaviours: delivered while the listener is active and enabled, or also
// while inactive on request; never once it is gone, and its subscription then goes by itself.
#include "platform/views/EventSubscription.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"

namespace {

struct Ping final : simkit::EventBase {
  static constexpr int32_t ID = 1;
  static constexpr bool SYNCED = false;
  Ping() : EventBase(ID, SYNCED) {}
  int32_t Value = 0;
  int32_t GetHashCode() const override { return Value; }
};

class Listener : public engine::Behaviour {};

engine::AppConfig Config() {
  engine::AppConfig config;
  config.Clock = std::make_shared<engine::ManualClock>();
  config.RandomSeed = 1;
  return config;
}

void Send(simkit::EventDispatcher& d, int32_t value) {
  Ping p;
  p.Value = value;
  d.Deliver(p);
}

TEST(EventSubscriptionTest, DeliveryFollowsTheListenersActivityUnlessAskedOtherwise) {
  engine::App app(Config());
  simkit::EventDispatcher d;
  engine::GameObject* object = app.CreateObject("Listener");
  auto* listener = object->AddComponent<Listener>();
  std::vector<std::string> heard;
  views::Subscribe<Ping>(d, *listener, [&](const Ping& p) { heard.push_back("active " + std::to_string(p.Value)); });
  views::Subscribe<Ping>(d, *listener, [&](const Ping& p) { heard.push_back("always " + std::to_string(p.Value)); },
                         views::Delivery::Always);
  Send(d, 1);
  listener->SetEnabled(false);
  Send(d, 2);
  listener->SetEnabled(true);
  object->SetActive(false);
  Send(d, 3);
  object->SetActive(true);
  Send(d, 4);
  // Dropped events are not kept for later.
  EXPECT_EQ(heard, (std::vector<std::string>{"active 1", "always 1", "always 2", "always 3", "active 4", "always 4"}));

  // Once the listener is gone nothing reaches it, and the first event removes both subscriptions.
  EXPECT_EQ(d.ListenerCount(Ping::ID), 2);
  engine::Destroy(object);
  app.Step(0.25);
  heard.clear();
  Send(d, 5);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(d.ListenerCount(Ping::ID), 0);
}

TEST(EventSubscriptionTest, TheConditionAloneServesHandMadeSubscriptions) {
  engine::App app(Config());
  simkit::EventDispatcher d;
  auto* listener = app.CreateObject("Listener")->AddComponent<Listener>();
  int32_t heard = 0;
  const auto id = d.Subscribe<Ping>([&](const Ping&) { ++heard; }, views::WhileActiveAndEnabled(*listener));
  Send(d, 1);
  listener->SetEnabled(false);
  Send(d, 2);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(d.Unsubscribe(id));
}

}  // namespace
