// Raising a tick's events and delivering them to the client's listeners.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/simkit/EventDispatcher.h"
#include "platform/simkit/FrameContext.h"
#include "platform/simkit/KitSettings.h"
#include "platform/simkit/Simulation.h"
#include "simulation/model/Events.h"
#include "simulation/model/Frame.h"
#include "simulation/systems/SystemMainThread.h"

namespace {

// A busy tick: 64 hits with their effects, as a large fight raises.
class Raiser : public Sim::SystemMainThread {
 public:
  std::string_view Name() const override { return "Raiser"; }
  void Update(Sim::Frame& f) override {
    for (int32_t i = 0; i < 32; ++i) {
      f.Events().CharacterDamaged(simkit::EntityRef{i, 1}, simkit::EntityRef{i + 1, 1}, 10 + i);
      f.Events().EffectEvent(simkit::EntityRef{i, 1}, static_cast<Sim::EffectType>(1), {}, {}, {});
    }
  }
};

void BM_RaiseAndDeliverSixtyFourEventsPerTick(benchmark::State& state) {
  std::vector<std::unique_ptr<simkit::SystemBase>> systems;
  systems.push_back(std::make_unique<Raiser>());
  auto layout = Sim::Frame::MakeLayout(simkit::KitSettings::Default());
  simkit::FrameContext context(layout, std::move(systems));
  Sim::Frame frame(layout);
  simkit::Simulation sim(context);
  sim.Start(frame, {});
  simkit::EventDispatcher dispatcher;
  int64_t total = 0;
  dispatcher.Subscribe<Sim::EventCharacterDamaged>([&](const Sim::EventCharacterDamaged& e) { total += e.Value; });
  dispatcher.Subscribe<Sim::EventCharacterDamaged>([&](const Sim::EventCharacterDamaged& e) { total += e.GetHashCode(); });
  dispatcher.Subscribe<Sim::EventEffectEvent>([&](const Sim::EventEffectEvent& e) { total += e.Tick; });
  for (auto _ : state) {
    sim.Step(frame);
    dispatcher.DeliverTick(frame.RaisedEvents(), false);
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RaiseAndDeliverSixtyFourEventsPerTick);

}  // namespace
