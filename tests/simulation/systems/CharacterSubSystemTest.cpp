#include "simulation/systems/CharacterSubSystem.h"

#include <gtest/gtest.h>

#include "simulation/model/SubObject.h"
#include "simulation/rules/CharacterRules.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::CharacterBuffType;
using simkit::NullableFP;
namespace Characters = Sim::Characters;
using T = Sim::CharacterBuffType;

namespace {

class CharacterSubSystemTest : public RulesFixture {
 protected:
  // One pass with a tick of `dt` seconds.
  void Pass(double dt) {
    f.Global()->DeltaTime = F(dt);
    pass.Update(f);
  }
  NullableFP Seconds(double s) { return NullableFP::Of(F(s)); }

  Sim::CharacterSubSystem pass;
};

}  // namespace

TEST_F(CharacterSubSystemTest, CountsDownAndRemovesOnTime) {
  const EntityRef e = AddPlayer(100);
  Buff(e, T::MoveSpeed, 0.1, e, Seconds(0.5));
  Buff(e, T::BonusDamage, 0.1);  // endless
  Buff(e, T::Stun, 0, e, Seconds(0.25));
  Pass(0.25);
  ASSERT_EQ(Buffs(e).Count(), 2);  // a time reaching exactly 0 ends the entry
  EXPECT_EQ(Buffs(e)[0].Time, Seconds(0.25));
  Pass(0.25);
  ASSERT_EQ(Buffs(e).Count(), 1);
  EXPECT_EQ(Buffs(e)[0].Type, T::BonusDamage);

  // The vanish of a revive ends by putting the collider back among the characters.
  f.Get<simkit::PhysicsCollider2D>(e).Layer = simkit::PhysicsLayers::NoCollision;
  Buff(e, T::Disappear, 0, e, Seconds(0.5));
  Pass(0.25);
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(e).Layer, simkit::PhysicsLayers::NoCollision);
  Pass(0.25);
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(e).Layer, simkit::PhysicsLayers::Character);
  EXPECT_FALSE(Characters::IsBuffExists(f, C(e), T::Disappear));

  // Only players' and NPCs' buffs run.
  const EntityRef other = AddCharacter(100);
  Buff(other, T::Stun, 0, other, Seconds(0.25));
  const EntityRef npc = AddNpc(100);
  Buff(npc, T::Stun, 0, npc, Seconds(0.25));
  Pass(0.25);
  EXPECT_EQ(Buffs(other).Count(), 1);
  EXPECT_EQ(Buffs(npc).Count(), 0);
}

TEST_F(CharacterSubSystemTest, PoisonTicksEveryHalfSecondBeforeItExpires) {
  const EntityRef medusa = AddPlayer(100);
  const EntityRef e = AddPlayer(1000);
  Buff(e, T::DOTAttack, 10, medusa, Seconds(0.5));
  Pass(0.25);
  EXPECT_EQ(C(e).HP, 1000);
  ClearEvents();
  Pass(0.25);  // the tick falls due as the time runs out: dealt first, then the entry goes
  EXPECT_EQ(C(e).HP, 990);
  EXPECT_EQ(Buffs(e).Count(), 0);
  ASSERT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterDamaged>()[0]->Source, medusa);
  ASSERT_EQ(Raised<Sim::EventEffectEvent>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventEffectEvent>()[0]->EffectType, Sim::EffectType::Poison);

  // A long tick deals every half second it holds.
  Buff(e, T::DOTAttack, 10.5, medusa, Seconds(5));
  Pass(1.25);
  EXPECT_EQ(C(e).HP, 968);  // 2 x 11
  EXPECT_EQ(Buffs(e)[0].SubTime, F(0.25));
}

TEST_F(CharacterSubSystemTest, LethalPoisonOnAFullListWithARevive) {
  const EntityRef bomber = AddPlayer(1000);
  C(bomber).HP = 10;
  Buff(bomber, T::MoveSpeed, 0.1, bomber, Seconds(3));
  Buff(bomber, T::BomberPassive, 300);
  for (int i = 0; i < 5; ++i) Buff(bomber, T::ReduceKnockback, 0, bomber, Seconds(2 + i));
  Buff(bomber, T::DOTAttack, 50, bomber, Seconds(9));
  ASSERT_TRUE(Buffs(bomber).IsFull());
  Buffs(bomber)[7].SubTime = F(0.5);  // due now

  Pass(0.25);
  EXPECT_FALSE(C(bomber).IsDead);
  EXPECT_EQ(C(bomber).HP, 250);
  // The revive's vanish found the list full; the spent passive left; every other entry was
  // stepped and counted down exactly once.
  ASSERT_EQ(Buffs(bomber).Count(), 7);
  EXPECT_EQ(Buffs(bomber)[0].Time, Seconds(2.75));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Buffs(bomber)[1 + i].Time, Seconds(1.75 + i)) << i;
  EXPECT_EQ(Buffs(bomber)[6].Type, T::DOTAttack);
  EXPECT_EQ(Buffs(bomber)[6].Time, Seconds(8.75));
  EXPECT_EQ(Buffs(bomber)[6].SubTime, F(0.25));
  EXPECT_EQ(f.Count<Sim::SubObject>(), 1);
}

TEST_F(CharacterSubSystemTest, EntriesAddedDuringThePassWaitForTheNextTick) {
  const EntityRef bomber = AddPlayer(1000);
  C(bomber).HP = 10;
  Buff(bomber, T::BomberPassive, 300);
  Buff(bomber, T::DOTAttack, 50, bomber, Seconds(9));
  Buffs(bomber)[1].SubTime = F(0.5);
  Pass(0.25);
  Sim::CharacterBuff* vanish = nullptr;
  ASSERT_TRUE(Characters::TryGetBuff(f, C(bomber), T::Disappear, vanish));
  EXPECT_EQ(vanish->Time, Seconds(4));
  Pass(0.25);
  ASSERT_TRUE(Characters::TryGetBuff(f, C(bomber), T::Disappear, vanish));
  EXPECT_EQ(vanish->Time, Seconds(3.75));
}

TEST_F(CharacterSubSystemTest, ADeathEndsTheCharactersPassAndTheNextRuns) {
  const EntityRef victim = AddPlayer(1000);
  C(victim).HP = 10;
  Buff(victim, T::MoveSpeed, 0.1, victim, Seconds(3));
  Buff(victim, T::DOTAttack, 50, victim, Seconds(9));
  Buffs(victim)[1].SubTime = F(1.0);  // two ticks due: the first kills
  const EntityRef next = AddPlayer(1000);
  Buff(next, T::MoveSpeed, 0.1, next, Seconds(3));
  ClearEvents();
  Pass(0.25);
  EXPECT_TRUE(C(victim).IsDead);
  EXPECT_TRUE(C(victim).BuffsPtr.IsNull());
  EXPECT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 1u);
  EXPECT_EQ(Buffs(next)[0].Time, Seconds(2.75));
}

TEST_F(CharacterSubSystemTest, PerKindSteps) {
  // Regeneration every 5 s, rounded down.
  const EntityRef wolf = AddPlayer(1001);
  C(wolf).HP = 500;
  Buff(wolf, T::WerewolfPassive, 0.05);
  for (int i = 0; i < 19; ++i) Pass(0.25);
  EXPECT_EQ(C(wolf).HP, 500);
  Pass(0.25);
  EXPECT_EQ(C(wolf).HP, 550);  // 1001 x 0.05 = 50.04
  EXPECT_EQ(Buffs(wolf)[0].SubTime, FP{});

  // Standing still counts for the Cannoneer; moving resets it.
  const EntityRef cannon = AddPlayer(100);
  Buff(cannon, T::CannoneerPassive, 0.3);
  Pass(0.5);
  Pass(0.5);
  EXPECT_EQ(Buffs(cannon)[0].SubTime, F(1));
  f.Get<simkit::PhysicsBody2D>(cannon).Velocity = V(1, 0);
  Pass(0.5);
  EXPECT_EQ(Buffs(cannon)[0].SubTime, FP{});

  // The Speedster's special ends after 0.5 s still, or when an attack starts.
  const EntityRef speedster = AddPlayer(100);
  Buff(speedster, T::SpeedsterSpecial);
  Pass(0.25);
  EXPECT_TRUE(Characters::IsBuffExists(f, C(speedster), T::SpeedsterSpecial));
  Pass(0.25);
  EXPECT_FALSE(Characters::IsBuffExists(f, C(speedster), T::SpeedsterSpecial));
  Buff(speedster, T::SpeedsterSpecial);
  Pass(0.25);
  EXPECT_EQ(Buffs(speedster)[0].SubTime, F(0.25));
  f.Get<simkit::PhysicsBody2D>(speedster).Velocity = V(0, 1);
  Pass(0.4);
  EXPECT_EQ(Buffs(speedster)[0].SubTime, FP{});  // moving starts the count again
  f.Get<simkit::PhysicsBody2D>(speedster).Velocity = V(0, 0);
  Pass(0.25);
  EXPECT_TRUE(Characters::IsBuffExists(f, C(speedster), T::SpeedsterSpecial));
  P(speedster).FireState = Sim::FireState::RobotAttack;
  Pass(0.01);
  EXPECT_FALSE(Characters::IsBuffExists(f, C(speedster), T::SpeedsterSpecial));

  // Fascination pulls toward its source at a third of the speed multiplier.
  const EntityRef charmer = AddPlayer(100, V(0, 10));
  const EntityRef charmed = AddPlayer(100, V(0, 0));
  Buff(charmed, T::Fascination, 0, charmer);
  Buff(charmed, T::PowerCrown);
  Pass(0.25);
  EXPECT_EQ(f.Get<simkit::PhysicsBody2D>(charmed).Velocity, (FPVector2{FP{}, FP::FromRaw(98304 / 3)}));
}
