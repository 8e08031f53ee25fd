#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/simkit/View.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/systems/DangerZoneSystem.h"
#include "simulation/systems/PlayerAutoSystem.h"
#include "simulation/systems/SystemSetup.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::CharacterBuffType;
using Sim::FireState;
namespace Characters = Sim::Characters;

namespace {

class CharacterDamageTest : public RulesFixture {};

struct DamageCase {
  const char* Name;
  int32_t HP, Shield;
  std::vector<std::pair<CharacterBuffType, double>> TargetBuffs;
  bool Sourceless;
  int32_t Value;
  int32_t WantHP, WantShield, WantEventValue, WantCredit;
  bool WantDead;
};

}  // namespace

TEST_F(CharacterDamageTest, DamageCases) {
  using T = CharacterBuffType;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const DamageCase cases[] = {
      {"shield only", 1000, 200, {}, false, 120, 1000, 80, 120, 120, false},
      {"shield then hit points", 1000, 50, {}, false, 120, 930, 0, 120, 120, false},
      {"a last shield point", 1000, 1, {}, false, 120, 881, 0, 120, 120, false},
      {"no shield", 1000, 0, {}, false, 120, 880, 0, 120, 120, false},
      {"reductions stack", 1000, 0, {{T::ReduceDamage, 0.3}, {T::ReduceDamage, 0.4}}, false, 100, 970, 0, 30, 30, false},
      {"reductions beyond all", 1000, 0, {{T::ReduceDamage, 0.3}, {T::ReduceDamage, 0.4}, {T::ReduceDamage, 0.5}}, false,
       100, 1000, 0, 0, 0, false},
      {"half rounds up", 1000, 0, {{T::ReduceDamage, 0.5}}, false, 5, 997, 0, 3, 3, false},
      {"invincible", 1000, 100, {{T::ReduceDamage, -1}, {T::Invincible, 0}}, false, 100, 1000, 100, 0, 0, false},
      {"the exact last point", 100, 0, {}, false, 100, 0, 0, 100, 100, true},
      {"beyond the last point", 30, 0, {}, false, 100, -70, 0, 100, 30, true},
      {"sourceless ignores the shield", 1000, 500, {}, true, 100, 900, 500, 100, 0, false},
      // The Speedster's dash takes its second passive's value off, the latest passive entry, once per dash entry.
      {"speedster dash", 1000, 0, {{T::SpeedsterPassive2, 0.25}, {T::SpeedsterSpecial, 0}}, false, 100, 925, 0, 75, 75,
       false},
      {"speedster passive without the dash", 1000, 0, {{T::SpeedsterPassive2, 0.25}}, false, 100, 900, 0, 100, 100, false},
      {"speedster dash without the passive", 1000, 0, {{T::SpeedsterSpecial, 0}}, false, 100, 900, 0, 100, 100, false},
      {"the latest speedster passive", 1000, 0,
       {{T::SpeedsterPassive2, 0.1}, {T::SpeedsterPassive2, 0.4}, {T::SpeedsterSpecial, 0}}, false, 100, 940, 0, 60, 60,
       false},
      {"two dash entries", 1000, 0, {{T::SpeedsterPassive2, 0.25}, {T::SpeedsterSpecial, 0}, {T::SpeedsterSpecial, 0}},
       false, 100, 950, 0, 50, 50, false},
      // 2^31 - 1 x 3 does not fit 32 bits: kept in 64, clamped when stored, never healing.
      {"a huge hit", 1000, 0, {{T::SuccubusSpecial, 0}}, false, kMax, std::numeric_limits<int32_t>::min(), 0, kMax, 1000, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const EntityRef attacker = AddPlayer(1000);
    Buff(attacker, T::SuccubusPassive, 2.0);
    const EntityRef target = AddPlayer(c.HP);
    C(target).MaxHP = 1000;
    C(target).Shield = C(target).MaxShield = c.Shield;
    for (auto [type, value] : c.TargetBuffs) Buff(target, type, value, attacker);
    ClearEvents();

    Characters::OnDamaged(f, target, c.Sourceless ? EntityRef::None() : attacker, c.Value);

    EXPECT_EQ(C(target).HP, c.WantHP);
    EXPECT_EQ(C(target).Shield, c.WantShield);
    EXPECT_EQ(bool(C(target).IsDead), c.WantDead);
    EXPECT_EQ(P(attacker).TotalDamage, c.WantCredit);
    ASSERT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 1u);
    EXPECT_EQ(Raised<Sim::EventCharacterDamaged>()[0]->Value, c.WantEventValue);
    EXPECT_EQ(C(target).ForceVisibleTime, c.Sourceless ? FP{} : FP::FromRaw(32768));
    EXPECT_EQ(Raised<Sim::EventCharacterDestroyEvent>().size(), c.WantDead ? 1u : 0u);
    // A hit of a point or more ends the Speedster's dash.
    if (!c.WantDead && c.WantEventValue >= 1) {
      EXPECT_FALSE(Characters::IsBuffExists(f, C(target), T::SpeedsterSpecial));
    }
  }
}

TEST_F(CharacterDamageTest, AmplifierOfTheAttacker) {
  using T = CharacterBuffType;
  struct Case {
    const char* Name;
    int16_t RobotPower, PilotPower;
    std::vector<std::pair<T, double>> Buffs;
    FireState State;
    double Want;  // x 100 damage
  };
  const Case cases[] = {
      {"level 1", 1, 1, {}, FireState::RobotAttack, 100},
      {"robot power 2 on an attack", 2, 1, {}, FireState::RobotAttack, 120},
      {"robot power 3 on an attack", 3, 1, {}, FireState::RobotAttack, 150},
      {"robot power 4 on the skill is not amplified", 4, 1, {}, FireState::RobotSkill, 100},
      {"pilot power 4 on the pilot skill", 1, 4, {}, FireState::PilotSkill, 200},
      {"power 5 is no level", 5, 5, {}, FireState::RobotAttack, 100},
      {"two crowns", 1, 1, {{T::PowerCrown, 0}, {T::PowerCrown, 0}}, FireState::PilotPassive, 140},
      {"robot bonus only for robot skills", 1, 1, {{T::RobotBonusDamage, 0.5}}, FireState::PilotSkill, 100},
      {"robot bonus on the robot skill", 1, 1, {{T::RobotBonusDamage, 0.5}}, FireState::RobotSkill, 150},
      {"sniper scope on attacks", 1, 1, {{T::SniperSpecial, 0.25}, {T::BonusDamage, 0.25}}, FireState::RobotAttack, 150},
      {"werewolf with no stacks", 1, 1, {{T::WerewolfSpecial, 0.1}}, FireState::RobotAttack, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const EntityRef e = AddPlayer(1000);
    C(e).RobotPowerLevel = c.RobotPower;
    C(e).PilotPowerLevel = c.PilotPower;
    for (auto [type, value] : c.Buffs) Buff(e, type, value);
    const FP got = Characters::GetAmplifiedDamage(f, C(e), FP::FromInt(100), c.State);
    EXPECT_NEAR(got.AsDouble(), c.Want, 0.01);
  }

  // Stand-still and stack counts come from SubTime; the bush bonus from the bush.
  const EntityRef e = AddPlayer(1000);
  Buff(e, T::CannoneerPassive, 0.5);
  Buff(e, T::WerewolfSpecial, 0.1);
  Buff(e, T::SniperPassive, 0.2);
  Buffs(e)[1].SubTime = FP::FromInt(3);  // three stacks: x 4
  EXPECT_NEAR(Characters::GetAmplifiedDamage(f, C(e), FP::FromInt(100), FireState::RobotAttack).AsDouble(), 140, 0.01);
  Buffs(e)[0].SubTime = FP::FromInt(1);  // stood still 1 s
  C(e).BushIndex = 2;
  EXPECT_NEAR(Characters::GetAmplifiedDamage(f, C(e), FP::FromInt(100), FireState::RobotAttack).AsDouble(), 210, 0.01);
}

TEST_F(CharacterDamageTest, InvincibleTargetStillRaisesTheHitAndTakesThePoison) {
  const EntityRef medusa = AddPlayer(1000);
  Buff(medusa, CharacterBuffType::MedusaPassive, 12);
  const EntityRef target = AddPlayer(1000);
  Buff(target, CharacterBuffType::Invincible);
  Buff(target, CharacterBuffType::SpeedsterSpecial);
  C(target).ShieldRestoreWaitTime = FP::FromInt(2);
  ClearEvents();

  Characters::OnDamaged(f, target, medusa, 300);
  EXPECT_EQ(C(target).HP, 1000);
  ASSERT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterDamaged>()[0]->Value, 0);
  EXPECT_EQ(C(target).ShieldRestoreWaitTime, FP::FromInt(2));
  EXPECT_TRUE(Characters::IsBuffExists(f, C(target), CharacterBuffType::SpeedsterSpecial));
  Sim::CharacterBuff* poison = nullptr;
  ASSERT_TRUE(Characters::TryGetBuff(f, C(target), CharacterBuffType::DOTAttack, poison));
  EXPECT_EQ(poison->Source, medusa);
  EXPECT_EQ(poison->Value, FP::FromInt(12));
  EXPECT_EQ(poison->Time, simkit::NullableFP::Of(FP::FromRaw(98304)));
  ASSERT_EQ(Raised<Sim::EventEffectEvent>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventEffectEvent>()[0]->EffectType, Sim::EffectType::MedusaPassiveSkill);
  EXPECT_EQ(P(medusa).PilotPassiveSkillCooldown, FP::FromInt(1));

  // The passive waits for its cooldown: the next hit poisons no more.
  Characters::OnDamaged(f, target, medusa, 300);
  EXPECT_EQ(Buffs(target).Count(), 3);
}

TEST_F(CharacterDamageTest, BomberReviveVanishesLeavesABombAndOnlyOnce) {
  const EntityRef killer = AddPlayer(1000);
  const EntityRef bomber = AddPlayer(1000, V(3, 4));
  C(bomber).MaxHP = 1001;
  Buff(bomber, CharacterBuffType::BomberPassive, 250);
  ClearEvents();

  Characters::OnDamaged(f, bomber, killer, 5000);
  EXPECT_FALSE(C(bomber).IsDead);
  EXPECT_EQ(C(bomber).HP, 250);  // 1001 / 4, rounded down
  EXPECT_FALSE(Characters::IsBuffExists(f, C(bomber), CharacterBuffType::BomberPassive));
  Sim::CharacterBuff* vanish = nullptr;
  ASSERT_TRUE(Characters::TryGetBuff(f, C(bomber), CharacterBuffType::Disappear, bomber, vanish));
  EXPECT_EQ(vanish->Time, simkit::NullableFP::Of(FP::FromInt(4)));
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(bomber).Layer, simkit::PhysicsLayers::NoCollision);
  EXPECT_TRUE(Raised<Sim::EventPlayerDestroyEvent>().empty());
  EXPECT_TRUE(Raised<Sim::EventCharacterDestroyEvent>().empty());
  EXPECT_EQ(P(killer).KillCount, 0);

  int bombs = 0;
  f.ForEach<Sim::SubObject>([&](EntityRef e, Sim::SubObject& s) {
    ++bombs;
    EXPECT_EQ(s.Type, Sim::SubObjectType::BomberPassive);
    EXPECT_EQ(s.EntityRef, bomber);
    EXPECT_EQ(s.LifeTime, FP::FromInt(4));
    EXPECT_EQ(s.Actions()[0].EventType, Sim::SkillEventType::Attack);
    EXPECT_EQ(s.Actions()[0].Value, FP::FromInt(250));
    EXPECT_EQ(s.Actions()[1].EventType, Sim::SkillEventType::None);
    EXPECT_EQ(f.Get<simkit::Transform2D>(e).Position, V(3, 4));
  });
  EXPECT_EQ(bombs, 1);

  // The passive is spent: the next lethal hit kills.
  Characters::OnDamaged(f, bomber, killer, 5000);
  EXPECT_TRUE(C(bomber).IsDead);
}

TEST_F(CharacterDamageTest, ReviveWithAFullListStaysCollidable) {
  const EntityRef bomber = AddPlayer(1000);
  Buff(bomber, CharacterBuffType::MoveSpeed, 0.1);
  Buff(bomber, CharacterBuffType::BomberPassive, 250);
  while (!Buffs(bomber).IsFull()) Buff(bomber, CharacterBuffType::ReduceKnockback);

  Characters::OnDamaged(f, bomber, EntityRef::None(), 5000);
  EXPECT_FALSE(C(bomber).IsDead);
  EXPECT_EQ(C(bomber).HP, 250);
  // No Disappear buff was added, so nothing would bring the collider back from layer 19.
  EXPECT_FALSE(Characters::IsBuffExists(f, C(bomber), CharacterBuffType::Disappear));
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(bomber).Layer, simkit::PhysicsLayers::Character);
  EXPECT_EQ(f.Count<Sim::SubObject>(), 1);
  EXPECT_EQ(Buffs(bomber).Count(), 7);
}

TEST_F(CharacterDamageTest, DeathSettlesRankCreditAndRemovesTheBody) {
  const EntityRef killer = AddPlayer(1000);
  const EntityRef victim = AddPlayer(100);
  AddPlayer(1000);
  AddPlayer(1000);
  AddNpc(500);
  AddNpc(500);
  f.Add<simkit::View>(victim, simkit::View{.Template = 7, .BindMode = simkit::ViewBindMode::Predicted});
  ClearEvents();

  Characters::OnDamaged(f, victim, killer, 150);
  EXPECT_TRUE(C(victim).IsDead);
  EXPECT_EQ(P(victim).Rank, 6);  // 3 players and 2 NPCs remain
  EXPECT_EQ(P(killer).KillCount, 1);
  EXPECT_EQ(P(killer).TotalDamage, 100);
  EXPECT_TRUE(C(victim).BuffsPtr.IsNull());
  EXPECT_FALSE(f.Has<simkit::PhysicsCollider2D>(victim));
  EXPECT_FALSE(f.Has<simkit::PhysicsBody2D>(victim));
  EXPECT_FALSE(f.Has<simkit::View>(victim));
  EXPECT_TRUE(f.Has<Sim::Character>(victim) && f.Has<Sim::Player>(victim) && f.Has<simkit::Transform2D>(victim));
  ASSERT_EQ(Raised<Sim::EventPlayerDestroyEvent>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventPlayerDestroyEvent>()[0]->Source, killer);
  ASSERT_EQ(Raised<Sim::EventCharacterDestroyEvent>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterDestroyEvent>()[0]->Target, victim);
  EXPECT_TRUE(Raised<Sim::EventAlertEvent>().empty());  // 3 players remain: no showdown

  // The dead take no more damage, raise nothing and answer every query as without buffs.
  ClearEvents();
  Characters::OnDamaged(f, victim, killer, 150);
  EXPECT_TRUE(f.RaisedEvents().empty());
  EXPECT_EQ(C(victim).HP, -50);
  EXPECT_FALSE(Characters::AddBuff(f, victim, CharacterBuffType::Stun, killer, {}, FP{}));
  EXPECT_FALSE(Characters::IsVisible(f, C(killer), &C(victim)));
}

TEST_F(CharacterDamageTest, SourcelessAndTrainCarKillsCreditNobody) {
  const EntityRef car = f.Create();
  f.Add<Sim::Train>(car);
  const EntityRef a = AddPlayer(50);
  const EntityRef b = AddPlayer(700);
  C(b).Shield = 500;
  AddPlayer(1000);
  AddPlayer(1000);
  ClearEvents();

  Characters::OnDamaged(f, a, EntityRef::None(), 50);
  Characters::OnDamaged(f, b, car, 1200);  // a car's hit meets the shield first
  EXPECT_TRUE(C(a).IsDead && C(b).IsDead);
  EXPECT_EQ(C(b).Shield, 0);
  EXPECT_EQ(C(b).HP, 0);
  auto destroyed = Raised<Sim::EventCharacterDestroyEvent>();
  ASSERT_EQ(destroyed.size(), 2u);
  EXPECT_TRUE(destroyed[0]->Source.IsNone());
  EXPECT_EQ(destroyed[1]->Source, car);
  EXPECT_EQ(P(a).Rank, 4);
  EXPECT_EQ(P(b).Rank, 3);
  // Two deaths on one tick: the second leaves two players and raises the showdown, once.
  auto alerts = Raised<Sim::EventAlertEvent>();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->AlertType, Sim::AlertType::Showdown);
  EXPECT_TRUE(alerts[0]->EntityRef.IsNone());
}

TEST_F(CharacterDamageTest, TheLastDeathsFinishTheGame) {
  auto& bits = f.SystemBits();
  for (int i = 0; i < Sim::SystemSetup::SystemCount; ++i) bits.Set(i);
  const EntityRef a = AddPlayer(10), b = AddPlayer(10), c = AddPlayer(10);
  AddNpc(10);

  Characters::OnDamaged(f, a, c, 10);
  EXPECT_EQ(Raised<Sim::EventAlertEvent>().size(), 1u);
  EXPECT_TRUE(simkit::SystemIsEnabled<Sim::DangerZoneSystem>(f));
  Characters::OnDamaged(f, b, c, 10);  // one player left
  EXPECT_EQ(P(b).Rank, 3);             // the winner and the NPC remain
  EXPECT_EQ(Raised<Sim::EventAlertEvent>().size(), 1u);
  for (int i = 0; i < Sim::SystemSetup::SystemCount; ++i) {
    const bool off = i == simkit::SystemIndex<Sim::DangerZoneSystem>(f) || i == simkit::SystemIndex<Sim::PlayerAutoSystem>(f);
    EXPECT_EQ(bits.IsSet(i), !off) << "system " << i;
  }
  Characters::OnDamaged(f, c, EntityRef::None(), 10);  // none left: finishing again changes nothing
  EXPECT_EQ(P(c).Rank, 2);
  EXPECT_FALSE(simkit::SystemIsEnabled<Sim::DangerZoneSystem>(f));
  EXPECT_EQ(Sim::Utilities::GetRemainPlayerCount(f), 0);
  EXPECT_EQ(Sim::Utilities::GetRemainCharacterCount(f), 1);
}

TEST_F(CharacterDamageTest, TheFifthKillIsAMultiKill) {
  const EntityRef killer = AddPlayer(1000);
  for (int i = 0; i < 8; ++i) AddPlayer(1000);
  for (int kills = 1; kills <= 6; ++kills) {
    ClearEvents();
    const EntityRef victim = AddNpc(1);
    Characters::OnDamaged(f, victim, killer, 1);
    EXPECT_EQ(P(killer).KillCount, kills);
    auto alerts = Raised<Sim::EventAlertEvent>();
    EXPECT_EQ(alerts.size(), kills == 5 ? 1u : 0u) << kills;
    if (kills == 5) {
      EXPECT_EQ(alerts[0]->AlertType, Sim::AlertType::MultiKill);
      EXPECT_EQ(alerts[0]->EntityRef, killer);
    }
  }
}

TEST_F(CharacterDamageTest, AVampireKillHealsTheKillerOnce) {
  const EntityRef vampire = AddPlayer(1000);
  C(vampire).HP = 500;
  Buff(vampire, CharacterBuffType::VampirePassive, 0.1);
  const EntityRef a = AddNpc(10), b = AddNpc(10);
  ClearEvents();
  Characters::OnDamaged(f, a, vampire, 10);
  EXPECT_EQ(C(vampire).HP, 600);
  EXPECT_EQ(P(vampire).PilotPassiveSkillCooldown, FP::FromInt(1));
  ASSERT_EQ(Raised<Sim::EventCharacterHealed>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterHealed>()[0]->Value, 100);
  Characters::OnDamaged(f, b, vampire, 10);  // the cooldown runs
  EXPECT_EQ(C(vampire).HP, 600);
}

namespace {

struct StateExitLog {
  std::string Calls;
};
class FakeRobot final : public Sim::Robots::Base {
 public:
  explicit FakeRobot(StateExitLog& log) : log_(log) {}
  void OnStateExit(Sim::Frame&, EntityRef, FireState state) const override {
    log_.Calls += "robot:" + std::to_string(static_cast<int>(state)) + " ";
  }
  StateExitLog& log_;
};
class FakePilot final : public Sim::Pilots::Base {
 public:
  explicit FakePilot(StateExitLog& log) : log_(log) {}
  void OnStateExit(Sim::Frame& f, EntityRef e, FireState state) const override {
    // Still a living fire state when the hooks run.
    log_.Calls += "pilot:" + std::to_string(static_cast<int>(state)) + ":" +
                  std::to_string(static_cast<int>(f.Get<Sim::Player>(e).FireState)) + " ";
  }
  StateExitLog& log_;
};

}  // namespace

TEST_F(CharacterDamageTest, DeathEndsTheFireStateThroughTheScripts) {
  StateExitLog log;
  Sim::Robots::Register(Sim::RobotType::Guardian, std::make_unique<FakeRobot>(log));
  Sim::Pilots::Register(Sim::PilotType::Frank, std::make_unique<FakePilot>(log));
  const EntityRef idle = AddPlayer(10);
  const EntityRef busy = AddPlayer(10);
  P(busy).FireState = FireState::RobotSkill;
  P(busy).FireStatePrevious = FireState::RobotAttack;
  Characters::OnDamaged(f, idle, EntityRef::None(), 10);
  EXPECT_EQ(log.Calls, "");
  Characters::OnDamaged(f, busy, EntityRef::None(), 10);
  EXPECT_EQ(log.Calls, "robot:1 pilot:1:2 ");
  EXPECT_EQ(P(busy).FireState, FireState::None);
  EXPECT_EQ(P(busy).FireStatePrevious, FireState::None);
  Sim::Robots::Register(Sim::RobotType::Guardian, nullptr);
  Sim::Pilots::Register(Sim::PilotType::Frank, nullptr);
  EXPECT_EQ(Sim::Robots::Get(Sim::RobotType::Guardian), nullptr);

  // Without scripts a death still clears the fire state.
  const EntityRef unscripted = AddPlayer(10);
  P(unscripted).FireState = FireState::PilotSkill;
  Characters::OnDamaged(f, unscripted, EntityRef::None(), 10);
  EXPECT_EQ(P(unscripted).FireState, FireState::None);
}

TEST_F(CharacterDamageTest, CargoContainers) {
  const EntityRef attacker = AddPlayer(1000);
  const EntityRef car = f.Create();
  f.Add<Sim::Train>(car);
  f.Add<simkit::Transform2D>(car, simkit::Transform2D{V(5, 6), F(1)});
  simkit::PhysicsCollider2D collider{};
  collider.Layer = simkit::PhysicsLayers::Blocker;
  f.Add<simkit::PhysicsCollider2D>(car, collider);
  Sim::Character& cargo = f.Add<Sim::Character>(car);
  cargo.Type = Sim::CharacterType::Object;
  cargo.EntityRef = car;
  cargo.HP = cargo.MaxHP = 1000;
  cargo.Shield = 500;
  f.Global()->TrainContainerNumber = 2;
  f.Global()->CreateContainerSkipCount = 7;
  ClearEvents();

  Characters::OnDamaged(f, car, attacker, 400);
  EXPECT_EQ(C(car).HP, 600);  // no shield for cargo
  EXPECT_EQ(C(car).ForceVisibleTime, FP{});
  EXPECT_EQ(P(attacker).TotalDamage, 0);
  Characters::OnDamaged(f, car, attacker, 600);
  EXPECT_FALSE(f.Has<Sim::Character>(car));
  EXPECT_TRUE(f.Exists(car) && f.Has<Sim::Train>(car));
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(car).Layer, simkit::PhysicsLayers::Car);
  EXPECT_EQ(f.Global()->TrainContainerNumber, 0);
  EXPECT_EQ(f.Global()->CreateContainerSkipCount, 0);
  auto events = Raised<Sim::EventCharacterEvent>();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->EventType, Sim::CharacterEventType::DestroyContainer);
  EXPECT_EQ(P(attacker).KillCount, 0);
  EXPECT_TRUE(Raised<Sim::EventCharacterDestroyEvent>().empty());
  Characters::OnDamaged(f, car, attacker, 600);  // nothing left to hit
  EXPECT_EQ(Raised<Sim::EventCharacterDamaged>().size(), 2u);

  // A container without a car is destroyed with its entity.
  const EntityRef crate = f.Create();
  Sim::Character& box = f.Add<Sim::Character>(crate);
  box.Type = Sim::CharacterType::Object;
  box.HP = 10;
  Characters::OnDamaged(f, crate, attacker, 10);
  EXPECT_FALSE(f.Exists(crate));
}

TEST_F(CharacterDamageTest, HealingIsCappedAndReportsTheRequest) {
  const EntityRef e = AddPlayer(1000);
  Characters::OnHealed(f, e, e, 500);
  EXPECT_TRUE(Raised<Sim::EventCharacterHealed>().empty());
  C(e).HP = 900;
  Characters::OnHealed(f, e, e, 500);
  EXPECT_EQ(C(e).HP, 1000);
  ASSERT_EQ(Raised<Sim::EventCharacterHealed>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterHealed>()[0]->Value, 500);
}

TEST_F(CharacterDamageTest, KnockbackImpulse) {
  Sim::SkillAction push{};
  push.EventType = Sim::SkillEventType::Knockback;
  push.CastAngle = simkit::FPConst::PiHalf;  // up turned a quarter left: -X
  push.Value = FP::FromInt(4);
  push.RawValue = FP::FromInt(2);
  const EntityRef player = AddPlayer(100), npc = AddNpc(100), braced = AddPlayer(100);
  Buff(braced, CharacterBuffType::ReduceKnockback);
  for (EntityRef e : {player, npc, braced}) Characters::ApplyKnockback(f, e, push);
  EXPECT_NEAR(C(player).KnockbackPower.X.AsDouble(), -40, 0.01);
  EXPECT_NEAR(C(player).KnockbackPower.Y.AsDouble(), 0, 0.01);
  EXPECT_NEAR(C(npc).KnockbackPower.X.AsDouble(), -20, 0.01);  // level-1 amount
  EXPECT_NEAR(C(braced).KnockbackPower.X.AsDouble(), -10, 0.01);

  const EntityRef car = f.Create();
  Sim::Character& cargo = f.Add<Sim::Character>(car);
  cargo.Type = Sim::CharacterType::Object;
  Characters::ApplyKnockback(f, car, push);
  EXPECT_EQ(C(car).KnockbackPower, FPVector2{});
}
