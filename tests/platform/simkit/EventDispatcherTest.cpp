#include "platform/simkit/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Ping final : simkit::EventBase {
  static constexpr int32_t ID = 1;
  static constexpr bool SYNCED = false;
  Ping() : EventBase(ID, SYNCED) {}
  int32_t Value = 0;
  int32_t GetHashCode() const override { return Value; }
};

struct Verdict final : simkit::EventBase {
  static constexpr int32_t ID = 3;
  static constexpr bool SYNCED = true;
  Verdict() : EventBase(ID, SYNCED) {}
  int32_t GetHashCode() const override { return 0; }
};

simkit::EventList Tick(std::vector<int32_t> pings, bool verdictAfterFirst) {
  simkit::EventList events;
  for (size_t i = 0; i < pings.size(); ++i) {
    auto p = std::make_unique<Ping>();
    p->Value = pings[i];
    events.push_back(std::move(p));
    if (i == 0 && verdictAfterFirst) events.push_back(std::make_unique<Verdict>());
  }
  return events;
}

}  // namespace

TEST(EventDispatcherTest, DeliversByClassInRaisingOrderAndHoldsSyncedEventsOfPredictedTicks) {
  simkit::EventDispatcher d;
  std::vector<std::string> heard;
  d.Subscribe<Ping>([&](const Ping& p) { heard.push_back("ping" + std::to_string(p.Value)); });
  d.Subscribe<Verdict>([&](const Verdict&) { heard.push_back("verdict"); });

  d.DeliverTick(Tick({1, 2}, true), /*predicted=*/true);
  EXPECT_EQ(heard, (std::vector<std::string>{"ping1", "ping2"}));
  heard.clear();
  d.DeliverTick(Tick({1, 2}, true), /*predicted=*/false);
  EXPECT_EQ(heard, (std::vector<std::string>{"ping1", "verdict", "ping2"}));
}

TEST(EventDispatcherTest, ListenersMayComeAndGoDuringADelivery) {
  simkit::EventDispatcher d;
  std::vector<std::string> heard;
  simkit::EventDispatcher::SubscriptionId second = 0, self = 0;
  d.Subscribe<Ping>([&](const Ping& p) {
    heard.push_back("first" + std::to_string(p.Value));
    if (p.Value == 1) {
      d.Unsubscribe(second);                                                   // removed: hears nothing more
      d.Subscribe<Ping>([&](const Ping& q) { heard.push_back("late" + std::to_string(q.Value)); });  // from the next event on
    }
  });
  second = d.Subscribe<Ping>([&](const Ping& p) { heard.push_back("second" + std::to_string(p.Value)); });
  self = d.Subscribe<Ping>([&](const Ping& p) {
    heard.push_back("self" + std::to_string(p.Value));
    d.Unsubscribe(self);  // a listener that removes itself finishes its call safely
    heard.push_back("self-done");
  });

  d.DeliverTick(Tick({1, 2}, false), false);
  EXPECT_EQ(heard, (std::vector<std::string>{"first1", "self1", "self-done", "first2", "late2"}));
  EXPECT_EQ(d.ListenerCount(Ping::ID), 2);
  EXPECT_FALSE(d.Unsubscribe(second));
  EXPECT_EQ(d.ListenerCount(Verdict::ID), 0);
}

TEST(EventDispatcherTest, PoolHandsBackReleasedObjectsOfTheSameId) {
  simkit::EventPool pool;
  auto a = pool.Acquire<Ping>();
  Ping* raw = a.get();
  pool.Release(std::move(a));
  auto other = pool.Acquire<Verdict>();
  EXPECT_NE(static_cast<void*>(other.get()), static_cast<void*>(raw));
  EXPECT_EQ(pool.Acquire<Ping>().get(), raw);
}
