#include "simulation/systems/PlayerSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/RobotSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "tests/simulation/systems/PlayersFixture.h"

namespace {

using namespace PlayersTest;
using Sim::FireState;
using Sim::PilotType;
using Sim::RobotType;
using simkit::NullableFP;

// What the recording scripts were told, in order: "enter 1", "update 1 -17 0", "exit 1", ...
struct ScriptLog {
  std::vector<std::string> Lines;
  void Add(std::string line) { Lines.push_back(std::move(line)); }
};

// A robot whose attack and skill end at `endMs`; it logs its hooks while a state runs.
class StubRobot final : public Sim::Robots::Base {
 public:
  StubRobot(ScriptLog& log, const Sim::RobotSpec* spec, const Sim::SkillSpec* attack, const Sim::SkillSpec* skill,
            int64_t endMs)
      : log_(log), endMs_(endMs) {
    Spec = spec;
    MoveSpeed = FP::FromInt(6);
    AttackSpec = attack;
    SkillSpec = skill;
  }
  void Init(Sim::Frame&, EntityRef) const override {}
  void Update(Sim::Frame& f, EntityRef e, int64_t previousMs, int64_t currentMs) const override {
    Sim::Player& p = f.Get<Sim::Player>(e);
    if (p.FireState == FireState::None) return;
    log_.Add("update " + std::to_string(static_cast<int>(p.FireState)) + " " + std::to_string(previousMs) + " " +
             std::to_string(currentMs));
    if (IsTriggered(endMs_, previousMs, currentMs)) p.FireState = FireState::None;
  }
  void OnStateEnter(Sim::Frame&, EntityRef, FireState s) const override { log_.Add("enter " + std::to_string(static_cast<int>(s))); }
  void OnStateExit(Sim::Frame&, EntityRef, FireState s) const override { log_.Add("exit " + std::to_string(static_cast<int>(s))); }

 private:
  ScriptLog& log_;
  int64_t endMs_;
};

// A pilot without passives whose hooks log with a "pilot" prefix.
class StubPilot final : public Sim::Pilots::Base {
 public:
  explicit StubPilot(ScriptLog& log) : log_(log) {}
  void Init(Sim::Frame&, EntityRef) const override {}
  void OnStateExit(Sim::Frame&, EntityRef, FireState s) const override {
    log_.Add("pilot exit " + std::to_string(static_cast<int>(s)));
  }

 private:
  ScriptLog& log_;
};

Sim::SkillSpec Skill(double cooldown, bool underwater = true) {
  Sim::SkillSpec s;
  s.Cooldown = F(cooldown);
  s.UnderwaterAct = underwater;
  s.MarkerType = Sim::AimingGuideType::Arc;
  s.MarkerSize = F(1.5);
  s.DistanceMin = F(2);
  s.DistanceMax = F(10);
  return s;
}

// Counts the human players created in Rookie rooms, as the item system is told.
class CreateItemWatcher final : public Sim::SystemMainThread, public Sim::ISignalOnCreateItem {
 public:
  explicit CreateItemWatcher(std::vector<EntityRef>& seen) : seen_(seen) {}
  std::string_view Name() const override { return "CreateItemWatcher"; }
  void OnCreateItem(Sim::Frame&, EntityRef e) override { seen_.push_back(e); }

 private:
  std::vector<EntityRef>& seen_;
};

class PlayerSystemTest : public PlayersFixture {
 protected:
  void TearDown() override {
    // Back to the real scripts for the tests that follow.
    if (match) {
      Sim::Robots::Init(f());
      Sim::Pilots::Init(f());
    }
  }
  // Guardian / Frank players driven by the recording scripts (attack: Cooldown 2; skill: no cooldown, not
  // usable in water), ending their states at `endMs`.
  void UseStubs(int64_t endMs = 100) {
    const auto* spec = simkit::FindAsset<Sim::RobotSpec>(f(), "Resources/DB/Tables/Robot103");
    Sim::Robots::Register(RobotType::Guardian, std::make_unique<StubRobot>(log, spec, &attack, &skill, endMs));
    Sim::Pilots::Register(PilotType::Frank, std::make_unique<StubPilot>(log));
  }
  int PlayerEvents() {
    int n = 0;
    for (const auto& e : f().RaisedEvents()) n += e->Id() == Sim::EventPlayerEvent::ID;
    return n;
  }

  ScriptLog log;
  Sim::SkillSpec attack = Skill(2);
  Sim::SkillSpec skill = Skill(0, /*underwater=*/false);
};

// ---- creation

TEST_F(PlayerSystemTest, AHumanIsMadeFromItsRecordOnTheTickItArrives) {
  Sim::RuntimePlayer record;  // the defaults: Sharpshooter and Medusa, level 1, at the origin
  record.RobotSkin = 3;
  record.PilotSkin = 4;
  StartMatch({record});
  EXPECT_EQ(PlayerCount(), 0);
  Step();
  const EntityRef e = PlayerOf(0);
  ASSERT_FALSE(e.IsNone());
  const Sim::Player& p = P(e);
  EXPECT_EQ(p.EntityRef, e);
  EXPECT_EQ(p.RobotType, RobotType::Sharpshooter);
  EXPECT_EQ(p.PilotType, PilotType::Medusa);
  EXPECT_EQ(p.RobotLevel, 1);
  EXPECT_EQ(p.PilotLevel, 1);
  EXPECT_EQ(p.Rank, 1);
  EXPECT_FALSE(p.BotData.IsBot);
  EXPECT_EQ(p.RobotSkin, 3);
  EXPECT_EQ(p.PilotSkin, 4);
  const Sim::Character& c = C(e);
  EXPECT_EQ(c.EntityRef, e);
  EXPECT_EQ(f().ResolveList(c.Buffs()).Capacity(), 8);
  EXPECT_TRUE(f().IsCullable(e));
  // MaxHP: the robot's hit points at its level times the bonus-HP multiplier of its passives.
  const int32_t robotHP = Sim::Robots::Get(RobotType::Sharpshooter)->GetMaxHP(1);
  EXPECT_GT(robotHP, 0);
  EXPECT_EQ(c.MaxHP, Sim::RoundToInt(Sim::Characters::GetBonusHPMultiplier(f(), c) * FP::FromInt(robotHP)));
  EXPECT_EQ(c.HP, c.MaxHP);
}

TEST_F(PlayerSystemTest, APeersRecordIsMadeSafeBeforeABodyIsBuilt) {
  StartMatch({});
  const auto* map = simkit::FindAsset<simkit::Map>(f(), kTestMap);
  ASSERT_NE(map, nullptr);
  struct Case {
    int32_t robot, pilot, robotLevel, pilotLevel;
    FPVector2 start;
    RobotType wantRobot;
    PilotType wantPilot;
    int32_t wantRobotLevel, wantPilotLevel;
    FPVector2 wantStart;
  };
  const Case cases[] = {
      {105, 6, 7, 15, V(3, -4), RobotType::Marine, PilotType::Succubus, 7, 15, V(3, -4)},
      {104, 0, 0, 16, V(500, -500), RobotType::Sharpshooter, PilotType::Medusa, 1, 15, V(50, -40)},
      {107, 7, -3, 1000000, V(-50.5, 40.25), RobotType::Sharpshooter, PilotType::Medusa, 1, 15, V(-50, 40)},
      {0, -1, 1, 1, V(-49.75, -39.5), RobotType::Sharpshooter, PilotType::Medusa, 1, 1, V(-49.75, -39.5)},
  };
  for (const Case& c : cases) {
    Sim::RuntimePlayer in;
    in.Name = std::nullopt;
    in.RobotType = static_cast<RobotType>(c.robot);
    in.PilotType = static_cast<PilotType>(c.pilot);
    in.RobotLevel = c.robotLevel;
    in.PilotLevel = c.pilotLevel;
    in.StartPosition = c.start;
    const Sim::RuntimePlayer out = Sim::PlayerSystem::ValidatedPlayer(in, map);
    EXPECT_EQ(out.RobotType, c.wantRobot) << c.robot;
    EXPECT_EQ(out.PilotType, c.wantPilot) << c.pilot;
    EXPECT_EQ(out.RobotLevel, c.wantRobotLevel) << c.robotLevel;
    EXPECT_EQ(out.PilotLevel, c.wantPilotLevel) << c.pilotLevel;
    EXPECT_EQ(out.StartPosition, c.wantStart) << c.robot;
    ASSERT_TRUE(out.Name.has_value());
    EXPECT_EQ(*out.Name, "");
  }
  // Without a map the start point is kept.
  Sim::RuntimePlayer far;
  far.StartPosition = V(500, 0);
  EXPECT_EQ(Sim::PlayerSystem::ValidatedPlayer(far, nullptr).StartPosition, V(500, 0));
}

TEST_F(PlayerSystemTest, OutOfRangeRecordsBecomePlayableBodies) {
  Sim::RuntimePlayer outOfRange = At(V(500, -500), RobotType::Sharpshooter, PilotType::Medusa);
  outOfRange.RobotLevel = 99;
  outOfRange.PilotLevel = 0;
  Sim::RuntimePlayer level15 = At(V(0, 0), RobotType::Sharpshooter, PilotType::Medusa);
  level15.RobotLevel = 15;
  Sim::RuntimePlayer inWall = At(V(-30, 5));  // the wall stands at x -31 to -29
  StartMatch({outOfRange, level15, inWall});
  Step();
  const EntityRef a = PlayerOf(0), b = PlayerOf(1), w = PlayerOf(2);
  EXPECT_EQ(P(a).RobotType, RobotType::Sharpshooter);
  EXPECT_EQ(P(a).PilotType, PilotType::Medusa);
  EXPECT_EQ(P(a).RobotLevel, 15);
  EXPECT_EQ(P(a).PilotLevel, 1);
  EXPECT_EQ(C(a).MaxHP, C(b).MaxHP);
  // A level-15 Sharpshooter has 10634 hit points before its passives' bonus.
  EXPECT_EQ(C(b).MaxHP, Sim::RoundToInt(Sim::Characters::GetBonusHPMultiplier(f(), C(b)) * FP::FromInt(10634)));
  EXPECT_GT(C(b).MaxHP, 10634);
  // Clamped into the 100 x 80 world, then found free.
  EXPECT_EQ(T(a).Position, V(50, -40));
  // Walked toward the origin until clear of the wall (radius-1 probe).
  EXPECT_GT(T(w).Position.X, F(-28));
  EXPECT_EQ(T(w).Position, Sim::Utilities::GetSafetyPosition(f(), V(-30, 5)));
}

TEST_F(PlayerSystemTest, ARecordOfATypeWithoutAScriptMakesNoBody) {
  // The Speedster has no script, nor has pilot 9: such a record is rejected like one that does
  // not decode, on every peer alike; it never plays as another type.
  StartMatch({At(V(5, 5), RobotType::Speedster), At(V(-5, -5), RobotType::Sniper, static_cast<PilotType>(9)),
              At(V(0, 10), RobotType::Sniper, PilotType::Frank)});
  Step();
  EXPECT_TRUE(PlayerOf(0).IsNone());
  EXPECT_TRUE(PlayerOf(1).IsNone());
  ASSERT_FALSE(PlayerOf(2).IsNone());
  EXPECT_EQ(PlayerCount(), 1);
}

TEST_F(PlayerSystemTest, ASecondArrivalOfTheSameRecordMakesNoSecondBody) {
  StartMatch({At(V(5, 5))});
  Step();
  const EntityRef e = PlayerOf(0);
  ASSERT_FALSE(e.IsNone());
  match->SendPlayerData(0, Bytes(At(V(-5, -5), RobotType::Sniper)));
  Step(3);
  EXPECT_EQ(PlayerCount(), 1);
  EXPECT_EQ(PlayerOf(0), e);
  EXPECT_EQ(P(e).RobotType, RobotType::Guardian);
}

TEST_F(PlayerSystemTest, OnlyHumansInRookieRoomsGetStarterItems) {
  for (int32_t rank : {-2, -1, 0}) {
    std::vector<EntityRef> seen;
    std::vector<std::vector<uint8_t>> records{Bytes(At(V(0, 0))), Bytes(At(V(4, 0)))};
    auto created = Sim::LocalMatch::Create(
        ConfigBytes(rank), records, {}, TestContent(),
        [&](auto& systems) { systems.push_back(std::make_unique<CreateItemWatcher>(seen)); });
    ASSERT_TRUE(created) << created.Error();
    match = std::move(created).Value();
    Step();
    f().Signals().OnCreateBot(RobotType::Sniper, 1, PilotType::Bomber, 1, V(8, 8), 0);
    EXPECT_EQ(seen.size(), rank == -2 ? 2u : 0u) << rank;
    if (rank == -2) {
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[0], PlayerOf(0));
      EXPECT_EQ(seen[1], PlayerOf(1));
    }
  }
}

TEST_F(PlayerSystemTest, TheBotSignalMakesABot) {
  StartMatch({});
  Step();
  f().Signals().OnCreateBot(RobotType::Cannoneer, 3, PilotType::Bomber, 2, V(10, 5), 4);
  EntityRef bot;
  f().ForEach<Sim::Player>([&](EntityRef e, Sim::Player&) { bot = e; });
  ASSERT_FALSE(bot.IsNone());
  const Sim::Player& p = P(bot);
  EXPECT_TRUE(p.BotData.IsBot);
  EXPECT_EQ(p.BotData.BotIndex, 4);
  EXPECT_FALSE(p.PlayerRef.IsValid());
  EXPECT_EQ(p.RobotType, RobotType::Cannoneer);
  EXPECT_EQ(p.RobotLevel, 3);
  EXPECT_EQ(p.PilotType, PilotType::Bomber);
  EXPECT_EQ(p.PilotLevel, 2);
  EXPECT_EQ(p.RobotSkin, 0);
  EXPECT_EQ(T(bot).Position, V(10, 5));
  EXPECT_GT(C(bot).MaxHP, 0);
}

// ---- the per-tick pass

TEST_F(PlayerSystemTest, InputMovesAndTurnsTheBodyAndAStunLeavesOnlyTheKnockback) {
  StartMatch({At(V(0, 0))});
  UseStubs();
  Step();
  const EntityRef e = PlayerOf(0);
  inputs[0].MovementVector = V(0.5, -0.25);
  Step();
  // Movement vector x speed multiplier (1) x the robot's speed (6 per second).
  EXPECT_EQ(B(e).Velocity, V(3, -1.5));
  const FP target = Sim::Utilities::GetAngle(V(3, -1.5));
  FP previousGap = simkit::FPMath::Abs(simkit::FPMath::DeltaAngle(FP{}, target));
  for (int i = 0; i < 10; ++i) {
    const FP gap = simkit::FPMath::Abs(simkit::FPMath::DeltaAngle(T(e).Rotation, target));
    EXPECT_LT(gap, previousGap);
    previousGap = gap;
    Step();
  }
  EXPECT_LT(previousGap, F(0.05));
  const FPVector2 before = T(e).Position;
  Step();
  EXPECT_GT(T(e).Position.X, before.X);
  EXPECT_LT(T(e).Position.Y, before.Y);

  // Stunned: the input is ignored and the body turns no further; only the knockback moves it.
  Sim::Characters::AddBuff(f(), e, Sim::CharacterBuffType::Stun, e, NullableFP::Of(FP::FromInt(10)), FP{});
  C(e).KnockbackPower = V(0, 4);
  const FP rotation = T(e).Rotation;
  const FP upper = P(e).UpperAngle;
  inputs[0].MovementVector = V(-1, 0);
  Step();
  EXPECT_EQ(B(e).Velocity, C(e).KnockbackPower);
  EXPECT_NE(C(e).KnockbackPower, FPVector2::Zero());
  EXPECT_EQ(T(e).Rotation, rotation);
  EXPECT_EQ(P(e).UpperAngle, upper);
}

// One tick of the pass from a prepared state, with the real Guardian and the pilot named: turning,
// the rotation lock, the stun, knockback and the cooldowns. The body turns toward the velocity
// before the knockback is added to it.
TEST_F(PlayerSystemTest, OneTickOfThePassFromAPreparedState) {
  using BT = Sim::CharacterBuffType;
  struct Case {
    const char* name;
    PilotType pilot;
    std::vector<BT> buffs;
    double rotationLock;  // seconds; -1 for "one tick"
    double upperTargetTime;
    bool knockback;
    bool wantMoves, wantPushed, wantTurn, wantUpperTurn, wantClocksRun, wantSkillCooldownLocked;
  };
  const Case cases[] = {
      {"moving turns", PilotType::Frank, {}, 0, 0, false, true, false, true, false, true, false},
      {"the upper body turns to its target", PilotType::Frank, {}, 0, 1, false, true, false, true, true, true, false},
      {"rotation locked", PilotType::Frank, {}, 1, 0, false, true, false, false, false, true, false},
      {"rotation lock ending this tick", PilotType::Frank, {}, -1, 0, false, true, false, false, false, true, false},
      {"stunned: knockback only, no turning", PilotType::Frank, {BT::Stun}, 0.5, 1, true, false, true, false, false,
       false, false},
      {"held: knockback only, not turned by it", PilotType::Frank, {BT::HoldPosition}, 0, 0, true, false, true, false,
       false, true, false},
      {"vanished: no knockback", PilotType::Frank, {BT::Disappear}, 0, 0, true, false, false, false, false, true, false},
      {"moving with a knockback", PilotType::Frank, {}, 0, 0, true, true, true, true, false, true, false},
      {"speedster special locks the robot-skill cooldown", PilotType::Medusa, {BT::SpeedsterSpecial}, 0, 0, false, true,
       false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMatch({At(V(0, 0), RobotType::Guardian, c.pilot)});
    Step();
    const EntityRef e = PlayerOf(0);
    const FP dt = f().DeltaTime();
    T(e).Rotation = FP{};
    Sim::Player& p = P(e);
    const FP lock = c.rotationLock == -1 ? dt : F(c.rotationLock);
    p.RotationLockTime = lock;
    p.UpperAngle = FP{};
    p.UpperTargetAngle = F(-1);
    p.UpperTargetTime = F(c.upperTargetTime);
    p.RobotAttackCooldown = p.RobotSkillCooldown = p.PilotSkillCooldown = p.PilotPassiveSkillCooldown = F(0.5);
    C(e).KnockbackPower = c.knockback ? V(-3, 3) : FPVector2::Zero();
    for (const BT buff : c.buffs) Sim::Characters::AddBuff(f(), e, buff, e, NullableFP::Of(FP::FromInt(5)), FP{});
    inputs[0].MovementVector = V(1, 0);
    Step();

    // The environment pass has already let this tick's share of the knockback fade.
    const FPVector2 knockback = C(e).KnockbackPower;
    EXPECT_EQ(knockback != FPVector2::Zero(), c.knockback);
    const FP speed = Sim::Robots::Get(RobotType::Guardian)->MoveSpeed;
    const FPVector2 moved = c.wantMoves ? V(1, 0) * speed : FPVector2::Zero();
    EXPECT_EQ(B(e).Velocity, moved + (c.wantPushed ? knockback : FPVector2::Zero()));
    EXPECT_EQ(T(e).Rotation != FP{}, c.wantTurn) << T(e).Rotation.RawValue;
    if (c.wantTurn) {  // one step toward +x, by 20 x delta time
      EXPECT_EQ(T(e).Rotation, simkit::FPMath::LerpAngle(FP{}, Sim::Utilities::GetAngle(V(1, 0)), FP::FromInt(20) * dt));
    }
    EXPECT_EQ(P(e).UpperAngle != FP{}, c.wantUpperTurn);
    if (c.wantUpperTurn) {  // one step toward body rotation - upper target angle
      EXPECT_EQ(P(e).UpperAngle, simkit::FPMath::LerpAngle(FP{}, T(e).Rotation - F(-1), FP::FromInt(20) * dt));
    }
    EXPECT_EQ(P(e).RotationLockTime, c.wantClocksRun ? lock - dt : lock);
    if (c.upperTargetTime > 0) {
      EXPECT_EQ(P(e).UpperTargetTime, c.wantClocksRun ? F(1) - dt : F(1));
    }

    // Cooldowns: each fraction falls by delta time over its spec's cooldown (at once to 0 for none),
    // stunned or not.
    const Sim::Robots::Base* robot = Sim::Robots::Get(RobotType::Guardian);
    const Sim::Pilots::Base* pilot = Sim::Pilots::Get(c.pilot);
    auto fallen = [&](const Sim::SkillSpec* spec) { return spec->Cooldown <= FP{} ? FP{} : F(0.5) - dt / spec->Cooldown; };
    EXPECT_EQ(P(e).RobotAttackCooldown, fallen(robot->AttackSpec));
    EXPECT_EQ(P(e).RobotSkillCooldown, c.wantSkillCooldownLocked ? F(0.5) : fallen(robot->SkillSpec));
    EXPECT_EQ(P(e).PilotSkillCooldown, fallen(pilot->SkillSpec));
    EXPECT_EQ(P(e).PilotPassiveSkillCooldown, fallen(pilot->Passive1Spec));
  }
  // The pilots above cover a passive with a cooldown (Medusa, 8 s) and one without (Frank).
  EXPECT_EQ(Sim::Pilots::Get(PilotType::Medusa)->Passive1Spec->Cooldown, FP::FromInt(8));
  EXPECT_EQ(Sim::Pilots::Get(PilotType::Frank)->Passive1Spec->Cooldown, FP{});
}

TEST_F(PlayerSystemTest, ASkillSelectedWithAMagnitudeIsAimedWithoutFiring) {
  StartMatch({At(V(0, 0))});
  UseStubs();
  Step();
  const EntityRef e = PlayerOf(0);
  inputs[0].FireState = FireState::RobotSkill;
  inputs[0].FireMagnitude = F(0.5);
  inputs[0].FireAngle = F(1.25);
  Step();
  const Sim::Player& p = P(e);
  EXPECT_TRUE(p.IsAiming);
  EXPECT_EQ(p.AimingFireState, FireState::RobotSkill);
  EXPECT_EQ(p.AimingAngle, F(1.25));
  EXPECT_EQ(p.AimingDistance, F(6) * Sim::Consts::MeterBase);  // halfway from 2 to 10
  EXPECT_EQ(p.AimingGuideType, Sim::AimingGuideType::Arc);
  EXPECT_EQ(p.AimingGuideSize, F(1.5));
  EXPECT_EQ(p.FireState, FireState::None);
  EXPECT_EQ(PlayerEvents(), 0);
  // The upper body turns toward body rotation - aim angle.
  EXPECT_EQ(p.UpperRelativeAngle, T(e).Rotation - F(1.25));
  EXPECT_NE(p.UpperAngle, FP{});
  // A zero magnitude aims nothing.
  inputs[0].FireMagnitude = FP{};
  Step();
  EXPECT_FALSE(P(e).IsAiming);
  EXPECT_EQ(P(e).AimingFireState, FireState::None);
  EXPECT_EQ(P(e).UpperRelativeAngle, FP{});
}

TEST_F(PlayerSystemTest, FirePressedCastsAndDoesNotAimThenHoldingAimsWithoutCastingAgain) {
  StartMatch({At(V(0, 0))});
  UseStubs(/*endMs=*/1000);
  Step();
  const EntityRef e = PlayerOf(0);
  inputs[0].FireState = FireState::RobotAttack;
  inputs[0].FireMagnitude = F(0.25);
  inputs[0].FireAngle = F(-0.5);
  Fire(0, true);
  Step();
  EXPECT_EQ(P(e).FireState, FireState::RobotAttack);
  EXPECT_FALSE(P(e).IsAiming);
  EXPECT_EQ(P(e).FireStateAngle, F(-0.5));
  EXPECT_EQ(P(e).FireStateDistance, F(4) * Sim::Consts::MeterBase);
  EXPECT_EQ(P(e).RobotAttackCooldown, FP::FromInt(1));
  EXPECT_EQ(PlayerEvents(), 1);
  for (int i = 0; i < 5; ++i) {
    Step();  // Fire still down: no new press
    EXPECT_TRUE(P(e).IsAiming);
    EXPECT_EQ(PlayerEvents(), 0);
  }
  EXPECT_EQ(P(e).FireState, FireState::RobotAttack);
}

TEST_F(PlayerSystemTest, ACooldownFallsByDeltaTimeOverCooldownPerTick) {
  struct Case {
    int64_t dtRaw;
    int refusedTick, castTick;
  };
  for (const Case c : {Case{1092, 120, 121}, Case{1024, 127, 128}}) {
    for (const int probe : {c.refusedTick, c.castTick}) {
      simkit::KitSettings settings;
      settings.DeltaTime = FP::FromRaw(c.dtRaw);
      StartMatch({At(V(0, 0))}, settings);
      UseStubs(/*endMs=*/50);
      Step();
      const EntityRef e = PlayerOf(0);
      inputs[0].FireState = FireState::RobotAttack;
      Fire(0, true);
      Step();  // tick 0: cast, the fraction set to 1
      ASSERT_EQ(P(e).RobotAttackCooldown, FP::FromInt(1));
      Fire(0, false);
      for (int tick = 1; tick < probe; ++tick) Step();
      EXPECT_EQ(P(e).FireState, FireState::None);
      Fire(0, true);
      Step();
      const bool cast = P(e).FireState == FireState::RobotAttack;
      EXPECT_EQ(cast, probe == c.castTick) << "dt " << c.dtRaw << " tick " << probe;
      if (!cast) {
        EXPECT_EQ(P(e).RobotAttackCooldown.RawValue, 65536 - probe * (c.dtRaw / 2));
      }
    }
  }
}

TEST_F(PlayerSystemTest, TheScriptsRunOnTheMillisecondTimelineWithTheStateHooksAroundIt) {
  StartMatch({At(V(0, 0))});
  UseStubs(/*endMs=*/40);
  Step();
  inputs[0].FireState = FireState::RobotSkill;
  Fire(0, true);
  Step();
  Fire(0, false);
  Step(4);
  // Millisecond 0 falls in the first update (the time starts at minus one tick, 1092 raw); the
  // state ends at 40 and its exit runs on the next tick.
  const std::vector<std::string> want{"enter 2", "update 2 -17 0", "update 2 0 16", "update 2 16 33", "update 2 33 49",
                                      "exit 2", "pilot exit 2"};
  EXPECT_EQ(log.Lines, want);
  EXPECT_EQ(P(PlayerOf(0)).FireStatePrevious, FireState::None);
}

TEST_F(PlayerSystemTest, InWaterASkillThatForbidsItIsNotCastAndTheHealKitWaitsToo) {
  StartMatch({At(V(38, 30))});  // in the test map's water
  UseStubs();
  Step();
  const EntityRef e = PlayerOf(0);
  ASSERT_TRUE(C(e).InWater);
  C(e).HP = C(e).MaxHP / 2;
  P(e).HealKitCount = 2;
  inputs[0].FireState = FireState::RobotSkill;  // UnderwaterAct false
  Fire(0, true);
  HealKit(0, true);
  Step();
  EXPECT_EQ(P(e).FireState, FireState::None);
  EXPECT_EQ(P(e).HealKitCount, 2);
  // The same presses with the attack (usable in water) cast it and use a kit.
  Fire(0, false);
  HealKit(0, false);
  Step();
  inputs[0].FireState = FireState::RobotAttack;
  Fire(0, true);
  HealKit(0, true);
  const int32_t hp = C(e).HP;
  Step();
  EXPECT_EQ(P(e).FireState, FireState::RobotAttack);
  EXPECT_EQ(P(e).HealKitCount, 1);
  EXPECT_EQ(C(e).HP, hp + Sim::RoundToInt(FP::FromRaw(16384 * static_cast<int64_t>(C(e).MaxHP))));
  // The kit's fraction falls by a third of the tick per tick.
  EXPECT_EQ(P(e).HealKitTime, FP::FromInt(1));
  Step();
  EXPECT_EQ(P(e).HealKitTime.RawValue, 65536 - 1092 / 3);
}

TEST_F(PlayerSystemTest, ADeathRunsTheStateExitsOfAStateThePassHasNotSeenEnd) {
  struct Case {
    const char* name;
    FireState state, previous;
    bool stunFirst;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"running skill", FireState::RobotSkill, FireState::RobotSkill, false, {"exit 2", "pilot exit 2"}},
      {"stunned, then killed", FireState::RobotSkill, FireState::RobotSkill, true, {"exit 2", "pilot exit 2"}},
      {"started this tick", FireState::RobotAttack, FireState::None, false, {"exit 1", "pilot exit 1"}},
      {"idle", FireState::None, FireState::None, false, {}},
  };
  for (const Case& c : cases) {
    StartMatch({At(V(0, 0)), At(V(5, 0))});
    UseStubs();
    Step();
    const EntityRef victim = PlayerOf(0), killer = PlayerOf(1);
    P(victim).FireState = c.state;
    P(victim).FireStatePrevious = c.previous;
    if (c.stunFirst) {
      Sim::Characters::AddBuff(f(), victim, Sim::CharacterBuffType::Stun, killer, NullableFP::Of(FP::FromInt(1)), FP{});
      ASSERT_EQ(P(victim).FireState, FireState::None) << c.name;
    }
    log.Lines.clear();
    Sim::Characters::OnDamaged(f(), victim, killer, C(victim).HP + C(victim).Shield + 1);
    ASSERT_TRUE(C(victim).IsDead) << c.name;
    EXPECT_EQ(log.Lines, c.want) << c.name;
    EXPECT_EQ(P(victim).FireState, FireState::None) << c.name;
    EXPECT_EQ(P(victim).FireStatePrevious, FireState::None) << c.name;
  }
}

}  // namespace

namespace {

TEST_F(PlayerSystemTest, AMarineStunnedAndKilledBeforeItsNextPassReleasesItsHookedVictim) {
  StartMatch({At(V(0, 0), RobotType::Marine), At(V(0, 6)), At(V(20, 0))});
  Step();
  const EntityRef marine = PlayerOf(0), victim = PlayerOf(1), killer = PlayerOf(2);
  inputs[0].FireState = FireState::RobotSkill;  // the anchor goes out along +Y, toward the victim
  Fire(0, true);
  Sim::CharacterBuff* hold = nullptr;
  for (int tick = 0; tick < 60 && !hold; ++tick) {
    Step();
    Sim::Characters::TryGetBuff(f(), C(victim), Sim::CharacterBuffType::HoldPosition, marine, hold);
  }
  ASSERT_NE(hold, nullptr) << "the anchor never hooked the victim";
  ASSERT_EQ(P(marine).FireStatePrevious, FireState::RobotSkill);
  Sim::Characters::AddBuff(f(), marine, Sim::CharacterBuffType::Stun, killer, NullableFP::Of(FP::FromInt(2)), FP{});
  ASSERT_EQ(P(marine).FireState, FireState::None);
  Sim::Characters::OnDamaged(f(), marine, killer, C(marine).HP + C(marine).Shield + 1);
  ASSERT_TRUE(C(marine).IsDead);
  EXPECT_FALSE(Sim::Characters::TryGetBuff(f(), C(victim), Sim::CharacterBuffType::HoldPosition, marine, hold));
}

}  // namespace
