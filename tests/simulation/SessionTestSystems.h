#pragma once
// Test systems that make a session's work visible in the frame: each slot drives one character
// from its input, raises events from it, and records when its player's set-up record landed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/simkit/FrameContext.h"
#include "platform/simkit/Signal.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/systems/SystemMainThread.h"

namespace sessiontest {

// Creates `count` cullable characters with players for slots 0..count-1. Each tick each one that
// is not culled moves by its slot's MovementVector (kept in KnockbackPower, which stands in for a
// position); while Fire is down it loses 1 HP and raises two identical EventCharacterDamaged; a
// press raises EventPlayerEvent; every tick raises the synced EventCharacterEvent for slot 0.
class Mover final : public Sim::SystemMainThread, public simkit::ISignalOnPlayerDataSet {
 public:
  explicit Mover(int32_t count) : count_(count) {}
  std::string_view Name() const override { return "Mover"; }
  void OnInit(Sim::Frame& f) override {
    for (int32_t i = 0; i < count_; ++i) {
      const simkit::EntityRef e = f.Create();
      Sim::Character& c = f.Add<Sim::Character>(e);
      c.EntityRef = e;
      c.HP = c.MaxHP = 1000;
      Sim::Player& p = f.Add<Sim::Player>(e);
      p.EntityRef = e;
      p.PlayerRef = simkit::PlayerRef::FromSlot(i);
      f.SetCullable(e, true);
    }
  }
  void Update(Sim::Frame& f) override {
    f.ForEach<Sim::Player>([&](simkit::EntityRef e, Sim::Player& p) {
      if (f.IsCulled(e)) return;
      const Sim::Input& in = *f.GetPlayerInput(p.PlayerRef.Slot());
      Sim::Character& c = f.Get<Sim::Character>(e);
      c.KnockbackPower = c.KnockbackPower + in.MovementVector;
      if (in.Fire.IsDown()) {
        c.HP -= 1;
        f.Events().CharacterDamaged(e, e, 1);
        f.Events().CharacterDamaged(e, e, 1);
      }
      if (in.Fire.WasPressed()) f.Events().PlayerEvent(e, Sim::PlayerEventType::RobotAttack, c.KnockbackPower, in.FireAngle);
      if (p.PlayerRef.Slot() == 0) f.Events().CharacterEvent(e, Sim::CharacterEventType::UseHealKit);
    });
  }
  // The tick a player's record landed on, kept in the frame so that checksums see it.
  void OnPlayerDataSet(simkit::Frame& frame, simkit::PlayerRef player) override {
    auto& f = static_cast<Sim::Frame&>(frame);
    f.ForEach<Sim::Player>([&](simkit::EntityRef, Sim::Player& p) {
      if (p.PlayerRef == player) p.TotalDamage = f.Number() * 1000 + (f.GetPlayerData(player) ? 1 : 0);
    });
  }

 private:
  int32_t count_;
};

// Reads a counter outside the frame: every run of a tick writes a different value.
inline int32_t& OutsideCounter() {
  static int32_t counter = 0;
  return counter;
}
class NonDeterministic final : public Sim::SystemMainThread {
 public:
  std::string_view Name() const override { return "NonDeterministic"; }
  void Update(Sim::Frame& f) override {
    const int32_t value = ++OutsideCounter();
    if (f.Number() < 20) return;
    f.ForEach<Sim::Character>([&](simkit::EntityRef, Sim::Character& c) {
      if (c.EntityRef.Index == 1) c.Shield = value;
    });
  }
};

inline Sim::MatchFactory::ExtraSystems WithMover(int32_t count, bool nonDeterministic = false) {
  return [count, nonDeterministic](std::vector<std::unique_ptr<simkit::SystemBase>>& systems) {
    systems.push_back(std::make_unique<Mover>(count));
    if (nonDeterministic) systems.push_back(std::make_unique<NonDeterministic>());
  };
}

// A character's position for culling: its KnockbackPower.
inline void UseKnockbackAsPosition(simkit::FrameContext& context) {
  context.Hooks.Position = [](const simkit::Frame& frame, simkit::EntityRef e, simkit::FPVector2& at) {
    const auto* c = frame.TryGet<Sim::Character>(e);
    if (!c) return false;
    at = c->KnockbackPower;
    return true;
  };
}

inline std::vector<uint8_t> SoloConfig(int32_t seed = 7) {
  Sim::RuntimeConfig config;
  config.Seed = seed;
  config.GameMode = Sim::GameMode::Solo;
  return Sim::RuntimeConfig::ToByteArray(config).Value();
}

inline std::vector<uint8_t> PlayerRecord(const std::string& name) {
  Sim::RuntimePlayer p;
  p.Name = name;
  return Sim::RuntimePlayer::ToByteArray(p).Value();
}

inline Sim::MatchRunSetup MakeSetup(int32_t players, bool nonDeterministic = false) {
  Sim::MatchRunSetup setup;
  setup.ConfigBytes = SoloConfig();
  for (int32_t i = 0; i < players; ++i) setup.Players.push_back(PlayerRecord("p" + std::to_string(i)));
  setup.ExtraSystems = WithMover(players, nonDeterministic);
  setup.Settings.DefaultComponentCapacity = 64;
  setup.Settings.EntityCapacity = 128;
  return setup;
}

}  // namespace sessiontest
