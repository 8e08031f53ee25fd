// The character rules on a full match: a hit through OnDamaged, and one buff pass over 22
// characters holding 8 buffs each.
#include <benchmark/benchmark.h>

#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/systems/CharacterSubSystem.h"

namespace {

using simkit::EntityRef;
using simkit::FP;
using simkit::NullableFP;
using T = Sim::CharacterBuffType;

constexpr int kCharacters = 22;

// 22 players with full buff lists of kinds that the damage rules and the buff pass both visit.
struct FullMatch {
  FullMatch() : match(Config()) {
    Sim::Frame& f = match.CurrentFrame();
    const T kinds[] = {T::ReduceDamage, T::PowerCrown, T::CannoneerPassive, T::WerewolfPassive,
                       T::DOTAttack,    T::MoveSpeed,  T::SpeedsterPassive2, T::BonusDamage};
    for (int i = 0; i < kCharacters; ++i) {
      const EntityRef e = f.Create();
      Sim::Character& c = f.Add<Sim::Character>(e);
      c.EntityRef = e;
      c.HP = c.MaxHP = 1'000'000'000;
      c.Shield = c.MaxShield = 2000;
      c.Buffs(f.AllocateList<Sim::CharacterBuff>(8));
      Sim::Player& p = f.Add<Sim::Player>(e);
      p.EntityRef = e;
      f.Add<simkit::Transform2D>(e);
      f.Add<simkit::PhysicsBody2D>(e);
      entities[i] = e;
    }
    // Long but timed, so that the countdown runs and nothing expires during the run.
    const NullableFP time = NullableFP::Of(FP::FromInt(1'000'000));
    for (int i = 0; i < kCharacters; ++i) {
      for (T kind : kinds) {
        Sim::Characters::AddBuff(f, entities[i], kind, entities[(i + 1) % kCharacters], time, FP::FromRaw(6553));
      }
    }
  }
  static Sim::RuntimeConfig Config() {
    Sim::RuntimeConfig config;
    config.Seed = 1;
    config.GameMode = Sim::GameMode::Tutorial;
    return config;
  }

  Sim::HeadlessMatch match;
  EntityRef entities[kCharacters];
};

void BM_OnDamaged(benchmark::State& state) {
  FullMatch m;
  Sim::Frame& f = m.match.CurrentFrame();
  int i = 0;
  for (auto _ : state) {
    Sim::Characters::OnDamaged(f, m.entities[i], m.entities[(i + 7) % kCharacters], 120);
    if (++i == kCharacters) {
      i = 0;
      f.ReleaseEvents();
      for (EntityRef e : m.entities) f.Get<Sim::Character>(e).HP = 1'000'000'000;  // nobody dies
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnDamaged);

void BM_BuffPassTwentyTwoCharactersEightBuffs(benchmark::State& state) {
  FullMatch m;
  Sim::Frame& f = m.match.CurrentFrame();
  Sim::CharacterSubSystem pass;
  for (auto _ : state) {
    pass.Update(f);
    f.ReleaseEvents();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters * 8);
}
BENCHMARK(BM_BuffPassTwentyTwoCharactersEightBuffs);

}  // namespace
