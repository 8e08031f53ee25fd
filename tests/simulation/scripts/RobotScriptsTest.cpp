// The robot scripts' timelines, driven through their hooks on a frame with the real content.
// Characters stand far outside the tutorial map's walls so only what a test places is hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ScriptFixture.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillSpec.h"

namespace ScriptTest {
namespace {

const FPVector2 kHere = V(300, 300);
FPVector2 Ahead(double y, double x = 0) { return kHere + V(x, y); }

class RobotScriptsTest : public ScriptFixture {
 protected:
  EntityRef Unit(RobotType robot, PilotType pilot = PilotType::Frank) { return AddUnit("me", robot, pilot, kHere); }
  void Stun(EntityRef e) { Buff(e, CharacterBuffType::Stun, 0, AddCharacter(10, V(-300, -300)), simkit::NullableFP::Of(F(1))); }
};

TEST_F(RobotScriptsTest, TheRegistryHoldsTheFiveScriptedRobotsWithTheirSpecs) {
  for (RobotType type : {RobotType::Sharpshooter, RobotType::Cannoneer, RobotType::Guardian, RobotType::Marine,
                         RobotType::Sniper}) {
    const Sim::Robots::Base* robot = Sim::Robots::Get(type);
    ASSERT_NE(robot, nullptr) << NameOf(type);
    ASSERT_NE(robot->Spec, nullptr);
    EXPECT_EQ(robot->PrefabName, robot->Spec->PrefabName);
    EXPECT_EQ(robot->MoveSpeed, robot->Spec->MoveSpeed * Sim::Consts::MeterBase);
    ASSERT_TRUE(robot->AttackSpec && robot->SkillSpec && robot->PassiveSpec) << NameOf(type);
    EXPECT_EQ(robot->AttackSpec->Id, simkit::FindAsset<Sim::SkillSpec>(f, "Resources/DB/Tables/Skill" +
                                                                            std::to_string(robot->Spec->MainSkill))->Id);
    for (const auto* list : {&robot->AttackEventSpecs, &robot->SkillEventSpecs, &robot->PassiveEventSpecs}) {
      ASSERT_FALSE(list->empty());
      EXPECT_NE(list->front(), nullptr);
    }
  }
  EXPECT_EQ(Sim::Robots::Get(RobotType::Speedster), nullptr);
}

TEST_F(RobotScriptsTest, MaxHPGrowsByTheLevelFactorRoundedAtTheEnd) {
  // Robot101: HP 2800, HP_Lv 0.1 (raw 6554): each level multiplies by raw 72090, truncated.
  const Sim::Robots::Base& robot = *Sim::Robots::Get(RobotType::Sharpshooter);
  ASSERT_EQ(robot.Spec->HP, 2800);
  ASSERT_EQ(robot.Spec->HP_Lv.RawValue, 6554);
  EXPECT_EQ(robot.GetMaxHP(1), 2800);
  EXPECT_EQ(robot.GetMaxHP(0), 2800);
  EXPECT_EQ(robot.GetMaxHP(2), 3080);
  EXPECT_EQ(robot.GetMaxHP(15), 10634);  // 2800 x 1.100006^14 with a truncation per step
  EXPECT_EQ(Sim::Robots::Base().GetMaxHP(5), 0);
}

// Everything an attack carries is taken at the unit's level: the robot's for robot attacks and
// skills, the pilot's for the pilot skill and passives (robot level 7, pilot level 2 here; the
// amounts are the content's for those levels).
struct LevelCase {
  const char* What;
  RobotType Robot;
  PilotType Pilot;
  FireState State;
  int Strikes;  // 0: the amount is read off the shots
  int64_t Amount;
};

TEST_F(RobotScriptsTest, AttacksCarryTheAmountsOfTheRobotsLevel) {
  // A Medusa adds no damage bonus of its own.
  const LevelCase cases[] = {
      {"Sharpshooter shots", RobotType::Sharpshooter, PilotType::Medusa, FireState::RobotAttack, 0, 192},
      {"Cannoneer shot", RobotType::Cannoneer, PilotType::Medusa, FireState::RobotAttack, 0, 960},
      {"Sniper shot", RobotType::Sniper, PilotType::Medusa, FireState::RobotAttack, 0, 1440},
      {"Guardian strikes", RobotType::Guardian, PilotType::Medusa, FireState::RobotAttack, 2, 720},
      {"Marine strikes", RobotType::Marine, PilotType::Medusa, FireState::RobotAttack, 3, 480},
      {"Marine hook", RobotType::Marine, PilotType::Medusa, FireState::RobotSkill, 1, 320},
  };
  int placed = 0;
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.What);
    const FPVector2 at = kHere + V(0, 100.0 * ++placed);  // apart from the cases before
    const EntityRef me = AddUnit("me", c.Robot, c.Pilot, at, /*init=*/false);
    P(me).RobotLevel = 7;
    P(me).PilotLevel = 2;
    Sim::Robots::Get(c.Robot)->Init(f, me);
    Sim::Pilots::Get(c.Pilot)->Init(f, me);
    const EntityRef target = AddTarget("front", at + V(0, 1.5));
    std::set<int32_t> earlier;
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { earlier.insert(e.Index); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { earlier.insert(e.Index); });
    Use(me, c.State);
    Windows(me, 3000);
    if (c.Strikes > 0) {
      EXPECT_EQ(100000 - C(target).HP, c.Strikes * c.Amount);
      continue;
    }
    int shots = 0;
    auto check = [&](EntityRef e, const Sim::SkillAction& action) {
      if (earlier.count(e.Index)) return;
      ++shots;
      EXPECT_EQ(action.EventType, Sim::SkillEventType::Attack);
      EXPECT_EQ(action.Value, FP::FromInt(c.Amount));
    };
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile& p) { check(e, p.Actions()[0]); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile& p) { check(e, p.Actions()[0]); });
    EXPECT_GT(shots, 0);
  }
}

TEST_F(RobotScriptsTest, AMillisecondIsTriggeredOnceInTheTickThatCrossesIt) {
  using Sim::Robots::Base;
  EXPECT_TRUE(Base::IsTriggered(0, -17, 0));
  EXPECT_FALSE(Base::IsTriggered(0, 0, 16));
  EXPECT_TRUE(Base::IsTriggered(16, 0, 16));

  // Sharpshooter shots at 60, 160, ...: a tick spanning 150 to 250 fires one, 50 to 170 two.
  struct Case {
    int64_t From, To;
    int Shots;
  };
  for (const Case c : {Case{150, 250, 1}, Case{50, 170, 2}, Case{-17, 700, 6}, Case{560, 700, 0}}) {
    const EntityRef me = Unit(RobotType::Sharpshooter);
    Use(me, FireState::RobotAttack);
    const int32_t before = f.Count<Sim::Projectile>();
    Sim::Robots::Get(RobotType::Sharpshooter)->Update(f, me, c.From, c.To);
    EXPECT_EQ(f.Count<Sim::Projectile>() - before, c.Shots) << c.From << ".." << c.To;
  }
}

struct TimelineCase {
  const char* What;
  RobotType Robot;
  FireState State;
  int64_t StunAtMs;  // -1: no stun
  Timeline Expected;
};

// Printed by name: the parameter is not printed as its bytes (pointers among them).
void PrintTo(const TimelineCase& c, std::ostream* out) { *out << c.What; }

class RobotTimelineTest : public RobotScriptsTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(RobotTimelineTest, ActsAtItsMilliseconds) {
  const TimelineCase& c = GetParam();
  const EntityRef me = Unit(c.Robot);
  // One target inside every strike box in front, one behind, one vanished in front.
  AddTarget("front", Ahead(1.5));
  AddTarget("behind", Ahead(-4));
  const EntityRef gone = AddTarget("gone", Ahead(2, 0.5));
  Buff(gone, CharacterBuffType::Disappear);
  Use(me, c.State);
  const Timeline log = Windows(me, 3000, 1, [&](int64_t ms) {
    if (ms == c.StunAtMs) Stun(me);
  });
  EXPECT_EQ(log, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Robots, RobotTimelineTest,
    ::testing::Values(
        TimelineCase{"SharpshooterAttack", RobotType::Sharpshooter, FireState::RobotAttack, -1,
                     {"0 me upper 43230", "60 shot", "160 shot", "260 shot", "360 shot", "460 shot", "560 shot",
                      "667 me end"}},
        TimelineCase{"SharpshooterAttackStunned", RobotType::Sharpshooter, FireState::RobotAttack, 200,
                     {"0 me upper 43230", "60 shot", "160 shot", "200 me +Stun", "200 me end"}},
        // The dash brings the passive with it and stops 10 ms before it ends.
        TimelineCase{"SharpshooterDash", RobotType::Sharpshooter, FireState::RobotSkill, -1,
                     {"0 me +Invincible", "0 me move", "170 me stop", "180 me end"}},
        TimelineCase{"CannoneerAttack", RobotType::Cannoneer, FireState::RobotAttack, -1,
                     {"0 me upper 21615", "30 shot", "100 me end"}},
        TimelineCase{"CannoneerCharge", RobotType::Cannoneer, FireState::RobotSkill, -1, {"0 me move", "740 me end"}},
        TimelineCase{"CannoneerChargeStunned", RobotType::Cannoneer, FireState::RobotSkill, 300,
                     {"0 me move", "300 me +Stun", "300 me end"}},
        TimelineCase{"GuardianAttack", RobotType::Guardian, FireState::RobotAttack, -1,
                     {"0 me upper 55675", "230 front hit", "230 effect GuardianAttackHit", "630 front hit",
                      "630 effect GuardianAttackHit", "830 me end"}},
        TimelineCase{"GuardianAttackStunned", RobotType::Guardian, FireState::RobotAttack, 400,
                     {"0 me upper 55675", "230 front hit", "230 effect GuardianAttackHit", "400 me +Stun", "400 me end"}},
        TimelineCase{"GuardianSkill", RobotType::Guardian, FireState::RobotSkill, -1,
                     {"30 me +ReduceDamage", "2030 me end"}},
        TimelineCase{"GuardianSkillStunnedBeforeItActs", RobotType::Guardian, FireState::RobotSkill, 20,
                     {"20 me +Stun", "20 me end"}},
        TimelineCase{"MarineAttack", RobotType::Marine, FireState::RobotAttack, -1,
                     {"0 me upper 55675", "200 front hit", "200 effect GuardianAttackHit", "400 front hit",
                      "400 effect GuardianAttackHit", "600 front hit", "600 effect GuardianAttackHit", "830 me end"}},
        TimelineCase{"SniperAttack", RobotType::Sniper, FireState::RobotAttack, -1,
                     {"0 me upper 26212", "30 shot", "401 me end"}},
        TimelineCase{"SniperAttackStunnedBeforeTheShot", RobotType::Sniper, FireState::RobotAttack, 10,
                     {"0 me upper 26212", "10 me +Stun", "10 me end"}},
        TimelineCase{"SniperScope", RobotType::Sniper, FireState::RobotSkill, -1,
                     {"0 me +HoldPosition", "0 me +SniperSpecial", "501 me end"}}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(RobotScriptsTest, SharpshooterShotsAlternateBetweenTheLeftAndTheRightGun) {
  const EntityRef me = Unit(RobotType::Sharpshooter);
  Use(me, FireState::RobotAttack);  // aimed along +Y: left is -X
  Windows(me, 700);
  std::vector<FPVector2> shots;
  f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { shots.push_back(f.Get<simkit::Transform2D>(e).Position - kHere); });
  ASSERT_EQ(shots.size(), 6u);
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_NEAR(shots[i].Y.AsDouble(), 1.3, 0.001) << i;
    EXPECT_NEAR(shots[i].X.AsDouble(), i % 2 == 0 ? -0.567 : 0.63, 0.001) << i;
  }
}

// The exact amounts of the timelines, aimed off the axes (raw constants; each product truncated in
// the order the rule takes them): where each shot leaves, the dash speed, the Cannoneer's turn
// millisecond and the Sniper's hold.
TEST_F(RobotScriptsTest, TimelinesUseTheirExactOffsetsSpeedsAndTimes) {
  const FP aim = F(0.3);
  const FPVector2 up = Sim::Utilities::GetUp(aim);
  const FPVector2 left = Sim::Utilities::GetUp(aim + FP::FromRaw(102943));
  const FPVector2 right = Sim::Utilities::GetUp(aim - FP::FromRaw(102943));
  struct Case {
    RobotType robot;
    std::vector<FPVector2> want;  // shot places relative to the robot, in order
  };
  const FPVector2 sharp = up * FP::FromRaw(85196);
  const FPVector2 sharpLeft = sharp + left * FP::FromRaw(58982) * FP::FromRaw(41287);
  const FPVector2 sharpRight = sharp + right * FP::FromRaw(41287);
  const Case cases[] = {
      {RobotType::Sharpshooter, {sharpLeft, sharpRight, sharpLeft, sharpRight, sharpLeft, sharpRight}},
      {RobotType::Cannoneer, {up * FP::FromRaw(72089)}},
      {RobotType::Sniper, {up * FP::FromRaw(85196) + left * FP::FromRaw(39321)}},
  };
  int placed = 0;
  for (const Case& c : cases) {
    const FPVector2 at = kHere + V(-100.0 * ++placed, 0);
    const EntityRef me = AddUnit("me", c.robot, PilotType::Medusa, at);
    std::set<int32_t> earlier;
    f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { earlier.insert(e.Index); });
    f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { earlier.insert(e.Index); });
    Use(me, FireState::RobotAttack, aim);
    std::vector<std::pair<int32_t, FPVector2>> shots;
    Windows(me, 1000, 1, [&](int64_t) {
      auto add = [&](EntityRef e) {
        if (earlier.insert(e.Index).second) shots.push_back({e.Index, f.Get<simkit::Transform2D>(e).Position - at});
      };
      f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { add(e); });
      f.ForEach<Sim::CurveProjectile>([&](EntityRef e, Sim::CurveProjectile&) { add(e); });
    });
    ASSERT_EQ(shots.size(), c.want.size()) << NameOf(c.robot);
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(shots[i].second, c.want[i]) << NameOf(c.robot) << " shot " << i;
  }

  // The Sharpshooter's dash: 34 a second along the aim.
  const EntityRef dasher = AddUnit("me", RobotType::Sharpshooter, PilotType::Medusa, kHere + V(0, -100));
  Use(dasher, FireState::RobotSkill, aim);
  Windows(dasher, 100);
  EXPECT_EQ(f.Get<simkit::PhysicsBody2D>(dasher).Velocity, up * FP::FromInt(34));

  // The Cannoneer's charge turns to the movement input at 395, not later.
  const EntityRef charger = AddUnit("me", RobotType::Cannoneer, PilotType::Medusa, kHere + V(0, -200));
  Use(charger, FireState::RobotSkill, aim);
  P(charger).BotData.Input.MovementVector = V(1, 0);
  FP angleAfter395;
  Windows(charger, 396, 1, [&](int64_t ms) {
    if (ms == 396) angleAfter395 = P(charger).FireStateAngle;
  });
  EXPECT_EQ(angleAfter395, Sim::Utilities::GetAngle(V(1, 0)));

  // The Sniper's scope toggle holds it 0.5 s.
  const EntityRef sniper = AddUnit("me", RobotType::Sniper, PilotType::Medusa, kHere + V(0, -300));
  Use(sniper, FireState::RobotSkill, aim);
  Windows(sniper, 10);
  Sim::CharacterBuff* hold = nullptr;
  ASSERT_TRUE(Sim::Characters::TryGetBuff(f, C(sniper), CharacterBuffType::HoldPosition, hold));
  EXPECT_EQ(hold->Time, simkit::NullableFP::Of(FP::FromRaw(32768)));
}

TEST_F(RobotScriptsTest, SniperShotLeavesLeftOfTheAimAndTheScopeToggles) {
  const EntityRef me = Unit(RobotType::Sniper);
  Use(me, FireState::RobotAttack, simkit::FPConst::PiHalf);  // aimed along -X: left is -Y
  Windows(me, 500);
  std::vector<FPVector2> shots;
  f.ForEach<Sim::Projectile>([&](EntityRef e, Sim::Projectile&) { shots.push_back(f.Get<simkit::Transform2D>(e).Position - kHere); });
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(shots[0].X.AsDouble(), -1.3, 0.001);
  EXPECT_NEAR(shots[0].Y.AsDouble(), -0.6, 0.001);

  // The second use takes the scope off, the third puts it on again; each holds the Sniper 0.5 s.
  Use(me, FireState::RobotSkill);
  EXPECT_EQ(Windows(me, 600), (Timeline{"0 me +HoldPosition", "0 me +SniperSpecial", "501 me end"}));
  Use(me, FireState::RobotSkill);
  EXPECT_EQ(Windows(me, 600), (Timeline{"0 me +HoldPosition", "0 me -SniperSpecial", "501 me end"}));
  Use(me, FireState::RobotSkill);
  EXPECT_EQ(Windows(me, 600), (Timeline{"0 me +HoldPosition", "0 me +SniperSpecial", "501 me end"}));
}

TEST_F(RobotScriptsTest, CannoneerChargeTurnsTowardTheMovementInputAt395) {
  struct Case {
    FPVector2 Movement;
    Timeline Expected;
    FPVector2 FinalDirection;
  };
  const Case cases[] = {
      {V(0, 0), {"0 me move", "392 me move", "401 me move", "740 me end"}, V(0, 1)},
      // (1, 0) is the angle -Pi/2: the charge runs on along +X from 401.
      {V(1, 0), {"0 me move", "392 me move", "401 me move", "740 me end"}, V(1, 0)},
  };
  for (const Case& c : cases) {
    const EntityRef me = Unit(RobotType::Cannoneer);
    Use(me, FireState::RobotSkill);
    P(me).BotData.Input.MovementVector = c.Movement;
    FPVector2 last;
    EXPECT_EQ(Windows(me, 1000, 1, [&](int64_t ms) {
                if (ms == 392) f.Get<simkit::PhysicsBody2D>(me).Velocity = V(0, 0.5);  // the player's own move
                if (ms == 740) last = f.Get<simkit::PhysicsBody2D>(me).Velocity;
              }),
              c.Expected);
    // Between 390 and 400 the script leaves the velocity to the player's movement.
    EXPECT_NEAR(last.X.AsDouble(), 15 * c.FinalDirection.X.AsDouble(), 0.01);
    EXPECT_NEAR(last.Y.AsDouble(), 15 * c.FinalDirection.Y.AsDouble(), 0.01);
  }
}

// ---- Marine anchor

class MarineSkillTest : public RobotScriptsTest {
 protected:
  using Marine = Sim::Robots::Marine;
  MarineSkillTest() : me(Unit(RobotType::Marine)) {}

  const Sim::CharacterBuff* State() {
    Sim::CharacterBuff* state = nullptr;
    return Sim::Characters::TryGetBuff(f, C(me), CharacterBuffType::MarineSkillState, state) ? state : nullptr;
  }
  // Ticks the skill through its end and state exit, calling `each` after every tick; returns the
  // anchor's longest length.
  FP Run(const std::function<void(int tick)>& each = {}) {
    FP longest;
    for (int tick = 0; tick < 400; ++tick) {
      lastTick = Tick(me);
      if (each) each(tick);
      if (const Sim::CharacterBuff* state = State()) longest = simkit::FPMath::Max(longest, state->Value);
      if (P(me).FireState == FireState::None && P(me).FireStatePrevious == FireState::None) break;
    }
    return longest;
  }
  void ExpectCleanedUp() {
    EXPECT_EQ(P(me).FireState, FireState::None);
    EXPECT_FALSE(Sim::Characters::IsBuffExists(f, C(me), CharacterBuffType::MarineSkillState));
    EXPECT_FALSE(Sim::Characters::IsBuffExists(f, C(me), CharacterBuffType::HoldPosition));
    EXPECT_EQ(P(me).UpperTargetTime, FP{});
  }
  // A blocker (layer 16) `y` units ahead.
  void Wall(double y) {
    const EntityRef wall = f.Create();
    f.Add<simkit::Transform2D>(wall, simkit::Transform2D{Ahead(y + 0.5), FP{}});
    simkit::PhysicsCollider2D collider{};
    collider.Layer = 16;
    collider.Shape = simkit::Shape2D::MakeBox(V(5, 0.5));
    f.Add<simkit::PhysicsCollider2D>(wall, collider);
  }

  EntityRef me;
  Timeline lastTick;  // what the last tick did
};

TEST_F(MarineSkillTest, TheAnchorFliesOutUntilItsReachOrAWallAndComesBackEmpty) {
  struct Case {
    double Wall;  // 0: none
    double LongestMin, LongestMax;
  };
  for (const Case c : {Case{0, 16.79, 16.81}, Case{5, 3.4, 5.0}}) {
    SCOPED_TRACE(c.Wall);
    if (c.Wall > 0) Wall(c.Wall);
    Use(me, FireState::RobotSkill);
    const FP longest = Run([&](int tick) {
      if (tick == 1) {
        // While the anchor flies the Marine stands still, shows, and holds its upper body.
        EXPECT_TRUE(Sim::Characters::IsBuffExists(f, C(me), CharacterBuffType::HoldPosition));
        EXPECT_EQ(C(me).ForceVisibleTime, FP::FromRaw(6553));  // 0.1 s, raised from nothing
        EXPECT_EQ(P(me).UpperTargetTime, FP::FromRaw(6553600));
      }
    });
    if (c.Wall == 0) {
      EXPECT_EQ(longest, Marine::AnchorMaxLength);
    }
    EXPECT_GE(longest.AsDouble(), c.LongestMin);
    EXPECT_LE(longest.AsDouble(), c.LongestMax);
    ExpectCleanedUp();
  }
}

TEST_F(MarineSkillTest, AHookedCharacterIsDraggedToTheAnchorAndDroppedNearTheMarine) {
  const EntityRef victim = AddTarget("victim", Ahead(8));
  const EntityRef second = AddTarget("second", Ahead(8.5));
  Use(me, FireState::RobotSkill);
  int hookedTicks = 0;
  FPVector2 droppedAt;
  Run([&](int) {
    const Sim::CharacterBuff* state = State();
    if (!state || state->SubTime != simkit::FPConst::_1 || state->SubEntity.IsNone()) return;
    EXPECT_EQ(state->SubEntity, victim);
    if (++hookedTicks == 1) {
      // The tick of the hook: hit and stunned, with the MarineSkillHit effect.
      EXPECT_LT(C(victim).HP, 100000);
      EXPECT_TRUE(Sim::Characters::IsBuffExists(f, C(victim), CharacterBuffType::Stun));
      EXPECT_EQ(std::count_if(lastTick.begin(), lastTick.end(),
                              [](const std::string& line) { return line.ends_with("effect MarineSkillHit"); }),
                1);
      return;
    }
    // Held by the Marine and placed at the anchor: Marine + aim x (length + 0.96).
    EXPECT_TRUE(Sim::Characters::IsBuffExists(f, C(victim), CharacterBuffType::HoldPosition));
    const FP expected = state->Value + Marine::AnchorBaseOffset;
    EXPECT_EQ(f.Get<simkit::Transform2D>(victim).Position, (kHere + FPVector2{FP{}, expected}));
    droppedAt = f.Get<simkit::Transform2D>(victim).Position;
  });
  EXPECT_GE(hookedTicks, 5);
  // The skill's actions hit it (damage and the stun), the second in the way is ignored.
  EXPECT_LT(C(victim).HP, 100000);
  EXPECT_EQ(C(second).HP, 100000);
  EXPECT_FALSE(Sim::Characters::IsBuffExists(f, C(victim), CharacterBuffType::HoldPosition));
  // Let go once the anchor is within 1.8 of the Marine (it was last placed before that).
  EXPECT_LE((droppedAt - kHere).Magnitude().AsDouble(), 1.8 + 0.96 + 0.51);
  ExpectCleanedUp();
}

TEST_F(MarineSkillTest, TheHookLetsGoOfAVanishedCharacterAndAStunOrDeathEndsTheSkillReleasingIt) {
  enum class Cut { Vanish, Stun, StunThenDeath };
  struct Case {
    const char* What;
    Cut How;
  };
  for (const Case c : {Case{"vanish", Cut::Vanish}, Case{"stun", Cut::Stun}, Case{"stun then death", Cut::StunThenDeath}}) {
    SCOPED_TRACE(c.What);
    Sim::Characters::RemoveBuff(f, me, CharacterBuffType::Stun);  // left by the case before
    const EntityRef victim = AddTarget(c.What, Ahead(8));
    Use(me, FireState::RobotSkill);
    int hookedTicks = 0;
    Run([&](int) {
      const Sim::CharacterBuff* state = State();
      if (!state || state->SubEntity.IsNone()) return;
      if (++hookedTicks != 2) return;
      if (c.How == Cut::Vanish) {
        Buff(victim, CharacterBuffType::Disappear);
        return;
      }
      Stun(me);
      EXPECT_EQ(P(me).FireState, FireState::None);
      // Killed before its next pass: the death runs the state exit of the skill that was cut.
      if (c.How == Cut::StunThenDeath) Sim::Characters::OnDamaged(f, me, EntityRef::None(), 1000000);
    });
    EXPECT_GE(hookedTicks, 2);
    Sim::CharacterBuff* hold = nullptr;
    EXPECT_FALSE(Sim::Characters::TryGetBuff(f, C(victim), CharacterBuffType::HoldPosition, me, hold));
    ExpectCleanedUp();
    if (c.How == Cut::Vanish) {
      EXPECT_TRUE(Sim::Characters::IsBuffExists(f, C(victim), CharacterBuffType::Disappear));
    }
    f.Get<simkit::Transform2D>(victim).Position = V(-500, -500);  // out of the next case's way
  }
}

TEST_F(MarineSkillTest, AFullBuffListEndsTheSkillAtOnceAndTheStateExitCleansUp) {
  // Fill the Marine's list (capacity 8) so the skill's state cannot be added.
  while (Buffs(me).Count() < 8) Buff(me, CharacterBuffType::MoveSpeed, 0.01);
  Use(me, FireState::RobotSkill);
  Tick(me);
  EXPECT_EQ(P(me).FireState, FireState::None);
  EXPECT_EQ(State(), nullptr);
  Tick(me);  // the state exit
  EXPECT_EQ(P(me).FireStatePrevious, FireState::None);
  EXPECT_EQ(P(me).UpperTargetTime, FP{});
  EXPECT_EQ(Buffs(me).Count(), 8);
}

}  // namespace
}  // namespace ScriptTest
