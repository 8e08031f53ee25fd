// An 8-tick rollback with 22 characters: restore the predicted frame from the verified one and
// simulate 8 ticks again, inputs applied to every slot and a system moving each character from
// its input. This is the work a peer does each time the verified frame moves.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/simkit/Session.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/model/SessionGame.h"
#include "simulation/systems/SystemMainThread.h"

namespace {

class MoveFromInput final : public Sim::SystemMainThread {
 public:
  std::string_view Name() const override { return "MoveFromInput"; }
  void OnInit(Sim::Frame& f) override {
    for (int32_t i = 0; i < 22; ++i) {
      const simkit::EntityRef e = f.Create();
      f.Add<Sim::Character>(e).EntityRef = e;
      Sim::Player& p = f.Add<Sim::Player>(e);
      p.EntityRef = e;
      p.PlayerRef = simkit::PlayerRef::FromSlot(i);
    }
  }
  void Update(Sim::Frame& f) override {
    f.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player& p) {
      const Sim::Input& in = *f.GetPlayerInput(p.PlayerRef.Slot());
      Sim::Character& c = f.Get<Sim::Character>(e);
      c.KnockbackPower = c.KnockbackPower + in.MovementVector;
      p.AimingAngle = in.FireAngle;
      if (in.Fire.WasPressed()) c.HP -= 1;
    });
  }
};

void BM_Rollback8Ticks22Characters(benchmark::State& state) {
  Sim::RuntimeConfig config;
  config.GameMode = Sim::GameMode::Solo;
  Sim::MatchFactory factory(simkit::KitSettings::Default(), [](std::vector<std::unique_ptr<simkit::SystemBase>>& s) {
    s.push_back(std::make_unique<MoveFromInput>());
  });
  auto match = std::move(factory.Create(Sim::RuntimeConfig::ToByteArray(config).Value())).Value();
  // A sync-test session does exactly this every 8 ticks; drive it and time the check ticks alone
  // by running 8 ticks per iteration (7 plain ticks plus one with the restore and 8 re-simulated).
  simkit::SessionConfig sc;
  sc.Mode = simkit::SessionMode::SyncTest;
  sc.PlayerCount = 22;
  for (int32_t i = 0; i < 22; ++i) sc.LocalSlots.push_back(i);
  auto session = std::move(simkit::Session::Create(*match.Context, match.MakeFrame, *match.Game, match.Start, sc)).Value();
  auto script = Sim::ScriptedInputs(3);
  session->OnPollInput = [&](simkit::InputPoll& poll) {
    Sim::Input in;
    bool repeatable = true;
    script(poll.Player.Slot(), poll.Tick, in, repeatable);
    Sim::Input::Write(*poll.Out, in);
  };
  session->Start();
  for (int i = 0; i < 16; ++i) session->Step();
  for (auto _ : state) {
    for (int i = 0; i < simkit::Session::SyncTestDistance; ++i) session->Step();
  }
  state.SetLabel("per iteration: 8 ticks + one 8-tick rollback with checksums");
}
BENCHMARK(BM_Rollback8Ticks22Characters)->Unit(benchmark::kMicrosecond);

// The rollback alone: restore + 8 ticks, through the frames and systems of a match.
void BM_RestoreAndResimulate8(benchmark::State& state) {
  Sim::RuntimeConfig config;
  config.GameMode = Sim::GameMode::Solo;
  Sim::MatchFactory factory(simkit::KitSettings::Default(), [](std::vector<std::unique_ptr<simkit::SystemBase>>& s) {
    s.push_back(std::make_unique<MoveFromInput>());
  });
  auto match = std::move(factory.Create(Sim::RuntimeConfig::ToByteArray(config).Value())).Value();
  auto verified = match.MakeFrame();
  auto predicted = match.MakeFrame();
  simkit::Simulation simulation(*match.Context);
  simulation.Start(*verified, match.Start);
  Sim::SessionGame game;
  auto script = Sim::ScriptedInputs(3);
  std::vector<std::vector<uint8_t>> inputs;
  for (int32_t t = 1; t <= 8; ++t) {
    for (int32_t s = 0; s < 22; ++s) {
      Sim::Input in;
      bool repeatable = true;
      script(s, t, in, repeatable);
      simkit::BitStream out = simkit::BitStream::ForWriting(Sim::Input::MAX_ENCODED_BYTES);
      Sim::Input::Write(out, in);
      inputs.push_back(out.UsedBytes());
    }
  }
  int32_t tick = 0;
  const std::function<void(simkit::Frame&)> apply = [&](simkit::Frame& f) {
    for (int32_t s = 0; s < 22; ++s) {
      simkit::BitStream in = simkit::BitStream::ForReading(inputs[static_cast<size_t>(tick * 22 + s)]);
      game.ApplyInput(f, simkit::PlayerRef::FromSlot(s), in);
    }
  };
  for (auto _ : state) {
    match.Context->Hooks.Restore(*predicted, *verified);
    for (tick = 0; tick < 8; ++tick) simulation.Step(*predicted, apply);
    benchmark::DoNotOptimize(predicted->BlockData());
  }
  state.counters["block_bytes"] = static_cast<double>(predicted->BlockBytes());
}
BENCHMARK(BM_RestoreAndResimulate8)->Unit(benchmark::kMicrosecond);

}  // namespace
