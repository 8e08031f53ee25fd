// The game's events (ids, synced flags, hashes, raising) and signals (system order, enabled
// systems only).
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Simulation.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Signals.h"
#include "simulation/systems/SystemMainThread.h"

namespace {

using simkit::EntityRef;

TEST(EventsTest, IdsSyncedFlagsAndTypes) {
  struct Row {
    std::type_index type;
    int32_t id;
    bool synced;
  };
  const Row rows[] = {
      {typeid(Sim::EventCharacterEvent), Sim::EventCharacterEvent::ID, true},
      {typeid(Sim::EventCharacterDamaged), Sim::EventCharacterDamaged::ID, false},
      {typeid(Sim::EventCharacterHealed), Sim::EventCharacterHealed::ID, false},
      {typeid(Sim::EventCharacterDestroyEvent), Sim::EventCharacterDestroyEvent::ID, true},
      {typeid(Sim::EventNPCActionEvent), Sim::EventNPCActionEvent::ID, false},
      {typeid(Sim::EventEffectEvent), Sim::EventEffectEvent::ID, false},
      {typeid(Sim::EventAlertEvent), Sim::EventAlertEvent::ID, false},
      {typeid(Sim::EventPlayerEvent), Sim::EventPlayerEvent::ID, false},
      {typeid(Sim::EventPlayerDestroyEvent), Sim::EventPlayerDestroyEvent::ID, true},
      {typeid(Sim::EventTutorialStepChangedEvent), Sim::EventTutorialStepChangedEvent::ID, true},
  };
  ASSERT_EQ(std::size(rows), static_cast<size_t>(Sim::FrameEvents::EVENT_TYPE_COUNT));
  for (int32_t id = 0; id < Sim::FrameEvents::EVENT_TYPE_COUNT; ++id) {
    EXPECT_EQ(rows[id].id, id);
    EXPECT_EQ(Sim::FrameEvents::GetEventType(id), rows[id].type) << id;
    EXPECT_EQ(Sim::FrameEvents::GetParentEventID(id), -1);
  }
  EXPECT_TRUE(Sim::EventPlayerDestroyEvent().Synced());
  EXPECT_FALSE(Sim::EventAlertEvent().Synced());
  for (int32_t bad : {-1, 10, 1 << 20}) {
    try {
      Sim::FrameEvents::GetEventType(bad);
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "eventID");
    }
  }
}

TEST(EventsTest, HashStartsFromTheSeedAndTakesPayloadFieldsInOrder) {
  Sim::EventCharacterDamaged damaged;
  damaged.Target = EntityRef{4, 2};
  damaged.Source = EntityRef{7, 1};
  damaged.Value = -12;
  // EntityRef hashes as (0 * 31 + index) * 31 + version.
  uint32_t want = 41;
  want = want * 31 + (4u * 31 + 2);
  want = want * 31 + (7u * 31 + 1);
  want = want * 31 + static_cast<uint32_t>(-12);
  EXPECT_EQ(static_cast<uint32_t>(damaged.GetHashCode()), want);

  Sim::EventEffectEvent effect;
  effect.EntityRef = EntityRef{1, 1};
  effect.EffectType = static_cast<Sim::EffectType>(3);
  effect.Position = {simkit::FP::FromRaw(int64_t{5} << 32 | 9), simkit::FP::FromRaw(-1)};
  effect.Angle = simkit::FP::FromRaw(65536);
  effect.Time = simkit::FP::FromRaw(0);
  uint32_t h = 59;
  h = h * 31 + 32;  // (0 * 31 + 1) * 31 + 1
  h = h * 31 + 3;
  h = h * 31 + ((5u ^ 9u) * 31 + (0xffffffffu ^ 0xffffffffu));  // FP folds low ^ high word
  h = h * 31 + 65536;
  h = h * 31 + 0;
  EXPECT_EQ(static_cast<uint32_t>(effect.GetHashCode()), h);

  Sim::EventTutorialStepChangedEvent step;
  step.Step = static_cast<Sim::TutorialStep>(4);
  EXPECT_EQ(step.GetHashCode(), 73 * 31 + 4);

  // Seeds by id 0 to 9; an empty payload hashes as seed x 31 per payload field.
  auto zero = [](uint32_t seed, int fields) {
    for (int i = 0; i < fields; ++i) seed *= 31;
    return seed;
  };
  const std::pair<int32_t, uint32_t> seeds[] = {
      {Sim::EventCharacterEvent{}.GetHashCode(), zero(37, 2)},
      {Sim::EventCharacterDamaged{}.GetHashCode(), zero(41, 3)},
      {Sim::EventCharacterHealed{}.GetHashCode(), zero(43, 3)},
      {Sim::EventCharacterDestroyEvent{}.GetHashCode(), zero(47, 2)},
      {Sim::EventNPCActionEvent{}.GetHashCode(), zero(53, 1)},
      {Sim::EventEffectEvent{}.GetHashCode(), zero(59, 5)},
      {Sim::EventAlertEvent{}.GetHashCode(), zero(61, 2)},
      {Sim::EventPlayerEvent{}.GetHashCode(), zero(67, 4)},
      {Sim::EventPlayerDestroyEvent{}.GetHashCode(), zero(71, 2)},
      {Sim::EventTutorialStepChangedEvent{}.GetHashCode(), zero(73, 1)}};
  for (size_t id = 0; id < std::size(seeds); ++id)
    EXPECT_EQ(static_cast<uint32_t>(seeds[id].first), seeds[id].second) << "event " << id;
}

// A signal-handling system that writes what it hears into a shared log.
struct Log {
  std::vector<std::string> Lines;
};

class Listener : public Sim::SystemMainThread,
                 public Sim::ISignalOnCharacterDestroy,
                 public Sim::ISignalOnCreateBot {
 public:
  Listener(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  std::string_view Name() const override { return name_; }
  void OnCharacterDestroy(Sim::Frame&, EntityRef e) override {
    log_.Lines.push_back(name_ + " destroy " + std::to_string(e.Index));
  }
  void OnCreateBot(Sim::Frame&, Sim::RobotType robot, int16_t robotLevel, Sim::PilotType, int16_t, simkit::FPVector2,
                   int32_t botIndex) override {
    log_.Lines.push_back(name_ + " bot " + std::to_string(static_cast<int>(robot)) + "/" + std::to_string(robotLevel) +
                         "#" + std::to_string(botIndex));
  }

 private:
  std::string name_;
  Log& log_;
};

class Bystander : public Sim::SystemMainThread {
 public:
  std::string_view Name() const override { return "Bystander"; }
};

class ItemMaker : public Sim::SystemMainThread, public Sim::ISignalOnCreateItem {
 public:
  explicit ItemMaker(Log& log) : log_(log) {}
  std::string_view Name() const override { return "ItemMaker"; }
  void OnCreateItem(Sim::Frame& f, EntityRef e) override {
    log_.Lines.push_back("item " + std::to_string(e.Index));
    f.Signals().OnCharacterDestroy(EntityRef{99, 1});  // signals nest synchronously
    log_.Lines.push_back("item done");
  }

 private:
  Log& log_;
};

TEST(SignalsTest, ReachEnabledHandlersInSystemOrderSynchronously) {
  Log log;
  std::vector<std::unique_ptr<simkit::SystemBase>> systems;
  systems.push_back(std::make_unique<Listener>("a", log));
  systems.push_back(std::make_unique<Bystander>());
  systems.push_back(std::make_unique<ItemMaker>(log));
  systems.push_back(std::make_unique<Listener>("b", log));
  systems.push_back(std::make_unique<Listener>("c", log));
  auto layout = Sim::Frame::MakeLayout(simkit::KitSettings::Default());
  simkit::FrameContext context(layout, std::move(systems));
  Sim::Frame f(layout);
  simkit::Simulation(context).Start(f, {});

  f.SystemBits().Clear(3);  // "b" off
  f.Signals().OnCharacterDestroy(EntityRef{5, 1});
  f.Signals().OnCreateBot(Sim::RobotType::Marine, 3, Sim::PilotType::Frank, 2, {}, 6);
  f.Signals().OnCreateItem(EntityRef{8, 1});
  f.SystemBits().Clear(2);
  f.Signals().OnCreateItem(EntityRef{9, 1});  // its only handler is off: nothing happens
  f.Signals().OnContainerDestroy(EntityRef{1, 1}, {});  // no handler at all

  EXPECT_EQ(log.Lines, (std::vector<std::string>{"a destroy 5", "c destroy 5", "a bot 105/3#6", "c bot 105/3#6",
                                                 "item 8", "a destroy 99", "c destroy 99", "item done"}));
}

TEST(EventsTest, RaisedEventsKeepTheirPayloadTickAndOrderUntilTheNextTick) {
  class Raiser : public Sim::SystemMainThread {
   public:
    std::string_view Name() const override { return "Raiser"; }
    void Update(Sim::Frame& f) override {
      f.Events().CharacterDamaged(EntityRef{1, 1}, EntityRef{2, 1}, f.Number());
      f.Events().PlayerDestroyEvent(EntityRef{1, 1}, EntityRef{2, 1});
      f.Events().AlertEvent(EntityRef{3, 1}, static_cast<Sim::AlertType>(1));
    }
  };
  std::vector<std::unique_ptr<simkit::SystemBase>> systems;
  systems.push_back(std::make_unique<Raiser>());
  auto layout = Sim::Frame::MakeLayout(simkit::KitSettings::Default());
  simkit::FrameContext context(layout, std::move(systems));
  Sim::Frame f(layout);
  simkit::Simulation sim(context);
  sim.Start(f, {});
  EXPECT_TRUE(f.RaisedEvents().empty());
  for (int32_t tick = 1; tick <= 3; ++tick) {
    sim.Step(f);
    const auto& events = f.RaisedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->Id(), Sim::EventCharacterDamaged::ID);
    EXPECT_EQ(static_cast<const Sim::EventCharacterDamaged&>(*events[0]).Value, tick);
    EXPECT_EQ(events[1]->Id(), Sim::EventPlayerDestroyEvent::ID);
    EXPECT_TRUE(events[1]->Synced());
    EXPECT_EQ(events[2]->Id(), Sim::EventAlertEvent::ID);
    for (const auto& e : events) EXPECT_EQ(e->Tick, tick);
  }
}

}  // namespace
