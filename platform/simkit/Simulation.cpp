#include "Simulation.h"

namespace simkit {

void Simulation::Start(Frame& frame, const StartParameters& parameters) {
  frame.SetContext(&context_);
  frame.ReleaseEvents();
  frame.SetNumber(0);
  const auto& systems = context_.Systems();
  BitSet256& bits = frame.SystemBits();
  bits = {};
  for (size_t i = 0; i < systems.size(); ++i) bits.Set(static_cast<int32_t>(i));
  frame.Map() = parameters.Map;
  frame.DeltaTime() = parameters.DeltaTime;
  frame.Rng() = RNGSession::FromSeed(parameters.Seed);
  for (const auto& system : systems) system->OnInit(frame);
  frame.EndOfTick();
}

void Simulation::Step(Frame& frame, const std::function<void(Frame&)>& beforeSystems) {
  frame.SetContext(&context_);
  frame.ReleaseEvents();
  frame.SetNumber(frame.Number() + 1);
  context_.Tasks().BeginTick();
  if (beforeSystems) beforeSystems(frame);
  const auto& systems = context_.Systems();
  for (size_t i = 0; i < systems.size(); ++i) {
    if (frame.SystemBits().IsSet(static_cast<int32_t>(i))) systems[i]->Update(frame);
  }
  frame.EndOfTick();
}

}  // namespace simkit
