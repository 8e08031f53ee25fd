#include "simulation/systems/CharacterSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/MatchRuns.h"
#include "simulation/model/NPC.h"
#include "simulation/rules/CharacterRules.h"
#include "tests/simulation/systems/PlayersFixture.h"

namespace {

using namespace PlayersTest;

constexpr FP kDt = FP::FromRaw(1092);

class CharacterSystemTest : public PlayersFixture {
 protected:
  // An NPC character at `position` (the pass visits players and NPCs).
  EntityRef AddNpc(FPVector2 position) {
    const EntityRef e = f().Create();
    Sim::Character& c = f().Add<Sim::Character>(e);
    c.EntityRef = e;
    c.HP = c.MaxHP = 100;
    c.Buffs(f().AllocateList<Sim::CharacterBuff>(4));
    f().Add<Sim::NPC>(e);
    f().Add<simkit::Transform2D>(e, simkit::Transform2D{position, FP{}});
    return e;
  }
};

TEST_F(CharacterSystemTest, WaterBushesAndBuildingsComeFromTheMapsCollidersUnderTheCharacter) {
  StartMatch({});
  Step();
  struct Case {
    FPVector2 at;
    bool water;
    int16_t bush, building;
  };
  const Case cases[] = {
      {V(38, 30), true, 0, 0},   // water only
      {V(43, 30), true, 7, 0},   // where water and bush 7 overlap
      {V(48, 30), false, 7, 0},  // bush 7 only
      {V(40, 10), false, 0, 0},  // a bush whose tag is no number
      {V(40, -10), false, 0, 12},
      {V(0, 0), false, 0, 0},
  };
  std::vector<EntityRef> npcs;
  for (const Case& c : cases) {
    const EntityRef e = AddNpc(c.at);
    // Stale values from an earlier tick are cleared first.
    C(e).BushIndex = 3;
    C(e).BuildingIndex = 4;
    C(e).InWater = true;
    npcs.push_back(e);
  }
  // A cargo container (a character with neither Player nor NPC) is not visited.
  const EntityRef crate = f().Create();
  f().Add<Sim::Character>(crate).ForceVisibleTime = FP::FromInt(1);
  f().Add<simkit::Transform2D>(crate, simkit::Transform2D{V(38, 30), FP{}});
  Step();
  for (size_t i = 0; i < npcs.size(); ++i) {
    const Sim::Character& c = C(npcs[i]);
    EXPECT_EQ(static_cast<bool>(c.InWater), cases[i].water) << i;
    EXPECT_EQ(c.BushIndex, cases[i].bush) << i;
    EXPECT_EQ(c.BuildingIndex, cases[i].building) << i;
  }
  EXPECT_FALSE(C(crate).InWater);
  EXPECT_EQ(C(crate).ForceVisibleTime, FP::FromInt(1));
}

TEST_F(CharacterSystemTest, TheForcedVisibilityCountsDownAndStopsBelowZero) {
  StartMatch({});
  Step();
  const EntityRef e = AddNpc(V(0, 0));
  C(e).ForceVisibleTime = FP::FromRaw(32768);  // 0.5 s
  Step();
  EXPECT_EQ(C(e).ForceVisibleTime.RawValue, 32768 - 1092);
  Step(30);
  EXPECT_EQ(C(e).ForceVisibleTime.RawValue, 32768 - 31 * 1092);  // -1084: below 0, then left
  Step();
  EXPECT_EQ(C(e).ForceVisibleTime.RawValue, 32768 - 31 * 1092);
}

TEST(CharacterSystemKnockbackTest, AnImpulseOfLength100FadesOutAfterFiveEighthsOfASecond) {
  Sim::Character c{};
  c.KnockbackPower = V(0, 100);
  for (int tick = 1; tick <= 40; ++tick) {
    Sim::CharacterSystem::DecayKnockback(c, kDt);
    const double t = tick * 1092 / 65536.0;
    const double want = 10 - 16 * t > 0 ? (10 - 16 * t) * (10 - 16 * t) : 0;
    EXPECT_NEAR(c.KnockbackPower.Y.AsDouble(), want, 0.01) << tick;
    EXPECT_EQ(c.KnockbackPower.X, FP{});
    if (tick < 38) {
      EXPECT_GT(c.KnockbackPower.Y, FP{}) << tick;
    } else {
      EXPECT_EQ(c.KnockbackPower, FPVector2::Zero()) << tick;
    }
  }
}

TEST(CharacterSystemKnockbackTest, ALeftoverTooSmallToMeasureEndsInsteadOfPushingForever) {
  Sim::Character c{};
  c.KnockbackPower = {FP::FromRaw(-112974), FP::FromRaw(-56487)};
  // The fifth step scales by about 0.03 (raw 1913 / 65536) and leaves (-178, -89) raw: a vector
  // whose length measures 0, since each square is below one raw unit.
  for (int tick = 1; tick <= 5; ++tick) Sim::CharacterSystem::DecayKnockback(c, kDt);
  ASSERT_EQ(c.KnockbackPower, (FPVector2{FP::FromRaw(-178), FP::FromRaw(-89)}));
  ASSERT_EQ(c.KnockbackPower.Magnitude(), FP{});
  Sim::CharacterSystem::DecayKnockback(c, kDt);
  EXPECT_EQ(c.KnockbackPower, FPVector2::Zero());
  // Other leftovers that cannot decay end the same way.
  for (FPVector2 v : {FPVector2{FP::FromRaw(-1), FP{}}, FPVector2{FP{}, FP::FromRaw(255)}}) {
    c.KnockbackPower = v;
    Sim::CharacterSystem::DecayKnockback(c, kDt);
    EXPECT_EQ(c.KnockbackPower, FPVector2::Zero());
  }
}

TEST(CharacterSystemShieldTest, AfterThreeSecondsWithoutDamageTheShieldGrowsATenthEverySecond) {
  struct Case {
    int32_t maxShield, step;
  };
  for (const Case s : {Case{250, 24}, Case{500, 49}, Case{1000, 99}, Case{2000, 199}}) {
    Sim::Character c{};
    c.MaxShield = s.maxShield;
    // 181 ticks of wait (181 x 1092 raw passes 3 s), 61 of the repeat timer, then a step; then a
    // step every 62 ticks.
    std::vector<int> steps;
    for (int tick = 1; tick <= 400; ++tick) {
      const int32_t before = c.Shield;
      Sim::CharacterSystem::RegenerateShield(c, kDt);
      if (c.Shield != before) {
        EXPECT_EQ(c.Shield - before, s.step);
        steps.push_back(tick);
      }
    }
    EXPECT_EQ(steps, (std::vector<int>{243, 305, 367})) << s.maxShield;
  }
  // The shield stops at its maximum; a character without shield capacity never counts.
  Sim::Character full{};
  full.MaxShield = 250;
  full.Shield = 240;
  full.ShieldRestoreWaitTime = FP::FromInt(3);
  full.ShieldRestoreRepeatTime = FP::FromInt(1);
  Sim::CharacterSystem::RegenerateShield(full, kDt);
  EXPECT_EQ(full.Shield, 250);
  Sim::Character none{};
  Sim::CharacterSystem::RegenerateShield(none, kDt);
  EXPECT_EQ(none.ShieldRestoreWaitTime, FP{});
}

TEST_F(CharacterSystemTest, DamageRestartsTheWaitButNotTheRepeatTimer) {
  StartMatch({At(V(0, 0)), At(V(4, 0))});
  Step();
  const EntityRef e = PlayerOf(0), attacker = PlayerOf(1);
  C(e).MaxShield = 1000;
  C(e).Shield = 500;
  C(e).ShieldRestoreWaitTime = FP::FromInt(3);
  C(e).ShieldRestoreRepeatTime = FP::FromInt(1);
  Sim::Characters::OnDamaged(f(), e, attacker, 10);
  ASSERT_EQ(C(e).ShieldRestoreWaitTime, FP{});
  ASSERT_EQ(C(e).Shield, 490);
  Step(181);
  EXPECT_EQ(C(e).Shield, 490);
  Step();  // the wait is over and the repeat timer already full: a step at once
  EXPECT_EQ(C(e).Shield, 589);
  EXPECT_EQ(C(e).ShieldRestoreRepeatTime, FP{});
}

// 22 humans with scripted inputs over the test map (water, bushes, a building, a wall), with
// shields and knockbacks: every tick's checksum with 8 workers equals the one with 1.
std::vector<uint64_t> Checksums(int32_t workers, int ticks) {
  std::vector<std::vector<uint8_t>> records;
  const Sim::RobotType robots[] = {Sim::RobotType::Sharpshooter, Sim::RobotType::Cannoneer, Sim::RobotType::Guardian,
                                   Sim::RobotType::Marine, Sim::RobotType::Sniper};
  for (int i = 0; i < 22; ++i) {
    Sim::RuntimePlayer p = At(V(30 + (i % 6) * 3, 34 - (i / 6) * 14), robots[i % 5], static_cast<Sim::PilotType>(1 + i % 6));
    records.push_back(Bytes(p));
  }
  simkit::KitSettings settings;
  settings.WorkerCount = workers;
  auto created = Sim::LocalMatch::Create(ConfigBytes(), records, settings, TestContent());
  EXPECT_TRUE(created) << created.Error();
  if (!created) return {};
  Sim::LocalMatch& match = *created.Value();
  EXPECT_EQ(match.CurrentFrame().Context()->Tasks().WorkerCount(), workers);
  const Sim::InputScript script = Sim::ScriptedInputs(3);
  match.Inputs = [&](int32_t slot, int32_t tick, Sim::Input& input) {
    bool repeatable = true;
    script(slot, tick, input, repeatable);
  };
  std::vector<uint64_t> sums;
  for (int tick = 1; tick <= ticks; ++tick) {
    match.Step();
    if (tick == 1) {
      int i = 0;
      match.CurrentFrame().ForEach<Sim::Character>([&](EntityRef, Sim::Character& c) {
        c.MaxShield = 250 << (i % 4);
        c.ShieldRestoreWaitTime = FP::FromRaw(190000 + 1000 * i);
        c.KnockbackPower = V(i % 3 - 1, 2 - i % 5);
        c.ForceVisibleTime = FP::FromRaw(20000 * (i % 3));
        ++i;
      });
    }
    sums.push_back(match.CurrentFrame().CalculateChecksum());
  }
  return sums;
}

TEST(CharacterSystemWorkersTest, EightWorkersGiveTheSameFramesAsOne) {
  const std::vector<uint64_t> one = Checksums(1, 300);
  const std::vector<uint64_t> eight = Checksums(8, 300);
  ASSERT_EQ(one.size(), 300u);
  for (size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], eight[i]) << "tick " << i + 1;
}

TEST_F(CharacterSystemTest, EveryCharacterOfAManyIsUpdatedWhateverTheWorkers) {
  for (int32_t workers : {1, 3, 8}) {
    simkit::KitSettings settings;
    settings.WorkerCount = workers;
    StartMatch({}, settings);
    Step();
    std::vector<EntityRef> npcs;
    for (int i = 0; i < 40; ++i) {
      npcs.push_back(AddNpc(V(-20 + i, (i % 2) ? 30 : -10)));
      C(npcs.back()).ForceVisibleTime = FP::FromInt(1);
    }
    Step();
    for (EntityRef e : npcs) EXPECT_EQ(C(e).ForceVisibleTime.RawValue, 65536 - 1092) << workers;
    // The entries live in the tick's scratch memory, rewound every tick.
    const size_t used = f().Context()->Tasks().Scratch().BytesInUse();
    EXPECT_GT(used, 0u);
    Step(3);
    EXPECT_EQ(f().Context()->Tasks().Scratch().BytesInUse(), used);
  }
}

}  // namespace
