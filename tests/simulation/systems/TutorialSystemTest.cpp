// The tutorial match on the real tutorial course: set-up of monsters and doors, the step triggers,
// the doors by step, the scripted monsters, and the built-in route played from Move to End.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/PhysicsCollider2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/LocalMatch.h"
#include "simulation/TutorialRoute.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Character.h"
#include "simulation/model/Door.h"
#include "simulation/model/Events.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/rules/Utilities.h"
#include "simulation/systems/TutorialSubSystem.h"
#include "simulation/systems/TutorialSystem.h"

namespace {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;
using Sim::NPCType;
using Sim::TutorialStep;
using Sim::TutorialSubSystem;
using Sim::TutorialSystem;

// FP raw values count 1/65536 units, so F(3.6) becomes raw 235929. The cast drops the fraction of
// a raw unit, toward zero for negatives too.
FP F(double v) { return FP::FromRaw(static_cast<int64_t>(v * 65536.0)); }  // test values only
FPVector2 V(double x, double y) { return {F(x), F(y)}; }

// The function-local static runs the load on the first call and hands the same database to later
// matches. A failed load is reported on that first call and leaves a null pointer that later calls
// return as well.
std::shared_ptr<const simkit::AssetDB> Content() {
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  return db;
}

// Builds a match for one player from serialized config and player bytes. A failed creation is
// reported as a test failure and gives null, so callers check the pointer before they use it.
std::unique_ptr<Sim::LocalMatch> TutorialMatch(int32_t seed, simkit::KitSettings settings = {}) {
  Sim::RuntimeConfig config;
  config.Seed = seed;
  config.GameMode = Sim::GameMode::Tutorial;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map_Tutorial");
  Sim::RuntimePlayer player;
  player.Name = "p";
  player.StartPosition = V(-10, -40);
  std::vector<std::vector<uint8_t>> players{Sim::RuntimePlayer::ToByteArray(player).Value()};
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), std::move(players),
                                         std::move(settings), Content());
  if (!created) {
    ADD_FAILURE() << created.Error();
    return nullptr;
  }
  return std::move(created).Value();
}

// Runs one tutorial match a tick at a time. A test puts the match into a wanted situation by
// writing straight into the frame (step, position, levels, kill count), steps it, and reads the
// frame or the recorded events afterwards.
class TutorialTest : public ::testing::Test {
 protected:
  void Start(simkit::KitSettings settings = {}) {
    match = TutorialMatch(5, std::move(settings));
    ASSERT_TRUE(match);
    // The callback copies the fixture's input whenever the match asks for it, so a value set by a
    // test stays in force over later ticks until the test changes it.
    match->Inputs = [this](int32_t, int32_t, Sim::Input& in) { in = input; };
    // Both subscriptions come before the first Step, so events from the tick in which the player
    // arrives are recorded too.
    match->Session().Events().Subscribe<Sim::EventTutorialStepChangedEvent>(
        [this](const Sim::EventTutorialStepChangedEvent& e) { steps.push_back(e.Step); });
    match->Session().Events().Subscribe<Sim::EventNPCActionEvent>(
        [this](const Sim::EventNPCActionEvent&) { ++bossActions; });
    match->Step();  // the human arrives
    // The player entity is looked up after that first tick because it does not exist before it.
    // Every test therefore begins with one tick already simulated.
    f().ForEach<Sim::Player>([&](EntityRef e, Sim::Player&) { player = e; });
    ASSERT_FALSE(player.IsNone());
  }
  Sim::Frame& f() { return match->CurrentFrame(); }
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) match->Step();
  }
  TutorialStep Current() { return static_cast<TutorialStep>(f().Global()->TutorialStep); }
  // Zeroing the step time along with the step makes a talk step run its full length from here,
  // whatever time the previous step had gathered.
  void SetStep(TutorialStep s) {
    f().Global()->TutorialStep = static_cast<int16_t>(s);
    f().Global()->TutorialStepTime = FP{};
  }
  // Clearing the velocity keeps movement from before the jump from carrying the player away from
  // the chosen spot.
  void Place(FPVector2 at) {
    f().Get<simkit::Transform2D>(player).Position = at;
    f().Get<simkit::PhysicsBody2D>(player).Velocity = FPVector2{};
  }
  Sim::Character& C(EntityRef e) { return f().Get<Sim::Character>(e); }
  // Gives None when no NPC has this type; if several had it, the last one visited would win.
  EntityRef Monster(NPCType type) {
    EntityRef found = EntityRef::None();
    f().ForEach<Sim::NPC>([&](EntityRef e, Sim::NPC& n) {
      if (n.Type == type) found = e;
    });
    return found;
  }
  // Doors by index.
  std::vector<EntityRef> Doors() {
    // Slots stay None for doors that were not found, and an index outside 0 to 5 is ignored
    // instead of writing past the vector.
    std::vector<EntityRef> doors(6, EntityRef::None());
    f().ForEach<Sim::Door>([&](EntityRef e, Sim::Door& d) {
      if (d.DoorIndex >= 0 && d.DoorIndex < 6) doors[static_cast<size_t>(d.DoorIndex)] = e;
    });
    return doors;
  }
  static simkit::Button Down(bool down) { return down ? simkit::Button{0, 1, 1} : simkit::Button{1, 0, 1}; }

  std::unique_ptr<Sim::LocalMatch> match;
  Sim::Input input;
  EntityRef player = EntityRef::None();
  std::vector<TutorialStep> steps;
  // Counts action events from any NPC, since the handler does not look at the sender. Tests zero
  // it just before the stretch they measure.
  int bossActions = 0;
};

// ---- set-up

TEST_F(TutorialTest, PlacesTheThreeMonstersAndSixClosedDoors) {
  Start();
  // Positions are written raw so that they can be compared exactly. Divided by 65536 they are (17,
  // about -11.8), (-14, 10) and (13.5, 36.5).
  struct Case {
    NPCType type;
    FPVector2 at;
    int64_t rotation;
  } cases[] = {{NPCType::PilotPowerNPC, {FP::FromRaw(1114112), FP::FromRaw(-773324)}, -251460},
               {NPCType::ShieldNPC, {FP::FromRaw(-917504), FP::FromRaw(655360)}, -150876},
               {NPCType::BossNPC, {FP::FromRaw(884736), FP::FromRaw(2392064)}, -251460}};
  for (const Case& c : cases) {
    const EntityRef e = Monster(c.type);
    ASSERT_FALSE(e.IsNone()) << static_cast<int>(c.type);
    EXPECT_TRUE(f().IsCullable(e));
    // The first tick has run: nothing moves before its step.
    EXPECT_EQ(f().Get<simkit::Transform2D>(e).Position, c.at);
    EXPECT_EQ(f().Get<simkit::Transform2D>(e).Rotation.RawValue, c.rotation);
    EXPECT_EQ(f().Get<Sim::NPC>(e).State, Sim::NPCState::Roaming);
  }
  // The content lets each fight pay its step.
  EXPECT_GE(C(Monster(NPCType::PilotPowerNPC)).PilotPowerLevel, 1);
  EXPECT_GE(C(Monster(NPCType::ShieldNPC)).ShieldLevel, 1);
  const Sim::Character& boss = C(Monster(NPCType::BossNPC));
  // Level 4 matters here: DiamondItemPick ends once any one of the player's three levels reaches
  // 4, and 3 is not enough.
  EXPECT_EQ(boss.PilotPowerLevel, 4);
  EXPECT_EQ(boss.RobotPowerLevel, 4);
  EXPECT_EQ(boss.ShieldLevel, 4);
  EXPECT_EQ(boss.Shield, Sim::Utilities::GetShieldValue(4));

  const int64_t rotations[] = {154305, -137160, -131445, 154305, 154305, 154305};
  const std::vector<EntityRef> doors = Doors();
  for (int32_t i = 0; i < 6; ++i) {
    const EntityRef d = doors[static_cast<size_t>(i)];
    ASSERT_FALSE(d.IsNone()) << i;
    EXPECT_TRUE(f().IsCullable(d));
    EXPECT_FALSE(static_cast<bool>(f().Get<Sim::Door>(d).IsOpen)) << i;
    // The component stores a reference to its own entity, which has to point back at the entity
    // that carries it.
    EXPECT_EQ(f().Get<Sim::Door>(d).EntityRef, d);
    // Layer 11 goes with a closed door; DoorsOpenAndCloseByStep expects 19 for an open one.
    EXPECT_EQ(f().Get<simkit::PhysicsCollider2D>(d).Layer, 11);
    EXPECT_EQ(f().Get<simkit::Transform2D>(d).Position, TutorialSystem::DoorPoint(i));
    EXPECT_EQ(f().Get<simkit::Transform2D>(d).Rotation.RawValue, rotations[i]);
  }
  EXPECT_EQ(Current(), TutorialStep::Move);
}

// ---- steps

TEST_F(TutorialTest, StepsAdvanceOnlyInOrderAndOncePerTick) {
  Start();
  // Door 0 lies within the Move radius: Move ends, but the robot-power pick is still owed, and
  // the player standing at the door does not skip ahead.
  Place(TutorialSystem::DoorPoint(0) + V(-2, -2));
  // The offset (-2, -2) is about 2.83 from the door. That is also inside the 3.5 that
  // NPCDoorApproch_1 asks for, so a wrongly skipped step would show up here.
  Step();
  EXPECT_EQ(Current(), TutorialStep::RobotPowerItemPick);
  Step(30);
  EXPECT_EQ(Current(), TutorialStep::RobotPowerItemPick);

  // Every later condition holds at once: still one step per tick, each told once and in order.
  SetStep(TutorialStep::NPCBattle_1);
  // Cleared after the jump, so the comparison at the end sees just the changes made by the next
  // three ticks.
  steps.clear();
  Sim::Character& c = C(player);
  // One pilot level satisfies PilotPowerItemPick, the single kill below satisfies NPCBattle_1, and
  // a spot about 1.41 from door 2 satisfies NPCDoorApproch_2. The chain then rests at NPCTalk_2,
  // which needs time to pass.
  c.PilotPowerLevel = 1;
  f().Get<Sim::Player>(player).KillCount = 1;
  Place(TutorialSystem::DoorPoint(2) + V(1, 1));
  Step();
  EXPECT_EQ(Current(), TutorialStep::PilotPowerItemPick);
  Step();
  EXPECT_EQ(Current(), TutorialStep::NPCDoorApproch_2);
  Step();
  EXPECT_EQ(Current(), TutorialStep::NPCTalk_2);
  EXPECT_EQ(steps, (std::vector<TutorialStep>{TutorialStep::PilotPowerItemPick, TutorialStep::NPCDoorApproch_2,
                                              TutorialStep::NPCTalk_2}));
}

TEST_F(TutorialTest, EachStepWaitsForItsOwnCondition) {
  Start();
  struct Case {
    TutorialStep step;
    void (*meet)(Sim::Character&, Sim::Player&);
  } cases[] = {
      {TutorialStep::RobotPowerItemPick, [](Sim::Character& c, Sim::Player&) { c.RobotPowerLevel = 1; }},
      {TutorialStep::NPCBattle_1, [](Sim::Character&, Sim::Player& p) { p.KillCount = 1; }},
      {TutorialStep::PilotPowerItemPick, [](Sim::Character& c, Sim::Player&) { c.PilotPowerLevel = 1; }},
      {TutorialStep::NPCBattle_2, [](Sim::Character&, Sim::Player& p) { p.KillCount = 2; }},
      {TutorialStep::ShieldItemPick, [](Sim::Character& c, Sim::Player&) { c.ShieldLevel = 1; }},
      {TutorialStep::NPCBattle_3, [](Sim::Character&, Sim::Player& p) { p.KillCount = 3; }},
      {TutorialStep::DiamondItemPick, [](Sim::Character& c, Sim::Player&) { c.ShieldLevel = 4; }},
      {TutorialStep::DiamondItemPick, [](Sim::Character& c, Sim::Player&) { c.PilotPowerLevel = 4; }},
      {TutorialStep::DiamondItemPick, [](Sim::Character& c, Sim::Player&) { c.RobotPowerLevel = 4; }},
  };
  // This spot is away from the doors, so standing near one cannot end a step in place of the
  // condition under test.
  Place(V(-10, -40));
  for (const Case& k : cases) {
    Sim::Character& c = C(player);
    // Levels and kills are reset for every case. Otherwise the ShieldLevel of 4 from the first
    // DiamondItemPick case would end the second one before its own condition was met.
    c.RobotPowerLevel = c.PilotPowerLevel = c.ShieldLevel = 0;
    f().Get<Sim::Player>(player).KillCount = 0;
    SetStep(k.step);
    // Three ticks with the condition unmet must leave the step alone; a single tick after meeting
    // it must move on.
    Step(3);
    EXPECT_EQ(Current(), k.step) << static_cast<int>(k.step);
    k.meet(C(player), f().Get<Sim::Player>(player));
    Step();
    // Relies on the TutorialStep values being consecutive, so that plus one names the following
    // step.
    EXPECT_EQ(static_cast<int>(Current()), static_cast<int>(k.step) + 1);
  }
  // One below the mark does not do.
  SetStep(TutorialStep::DiamondItemPick);
  // Three levels of 3 show that the levels are judged one by one and not added up.
  C(player).RobotPowerLevel = C(player).PilotPowerLevel = C(player).ShieldLevel = 3;
  Step();
  EXPECT_EQ(Current(), TutorialStep::DiamondItemPick);
  SetStep(TutorialStep::NPCBattle_3);
  f().Get<Sim::Player>(player).KillCount = 2;
  Step();
  EXPECT_EQ(Current(), TutorialStep::NPCBattle_3);
}

TEST_F(TutorialTest, DoorStepsNeedThePlayerWithinThreeAndAHalf) {
  Start();
  // Pairs each approach step with the door it measures from. Doors 1 and 3 have no such step.
  struct Case {
    TutorialStep step;
    int32_t door;
  } cases[] = {{TutorialStep::NPCDoorApproch_1, 0},
               {TutorialStep::NPCDoorApproch_2, 2},
               {TutorialStep::NPCDoorApproch_3, 4},
               {TutorialStep::EndDoorApproch, 5}};
  const int64_t rotations[] = {154305, -137160, -131445, 154305, 154305, 154305};
  for (const Case& k : cases) {
    // Straight out from the door's face, where the room is open.
    const FPVector2 out = Sim::Utilities::GetUp(FP::FromRaw(rotations[k.door]));
    SetStep(k.step);
    // 3.6 and 3.4 lie 0.1 to either side of the 3.5 limit, far more than fixed-point rounding
    // could shift the distance.
    Place(TutorialSystem::DoorPoint(k.door) + out * F(3.6));
    Step(2);
    EXPECT_EQ(Current(), k.step) << k.door;
    Place(TutorialSystem::DoorPoint(k.door) + out * F(3.4));
    Step();
    EXPECT_EQ(static_cast<int>(Current()), static_cast<int>(k.step) + 1) << k.door;
  }
}

TEST_F(TutorialTest, AttackNeedsFireDownWithTheRobotAttackEvenOnCooldown) {
  Start();
  SetStep(TutorialStep::Attack);
  f().Get<Sim::Player>(player).RobotAttackCooldown = FP::FromInt(1);
  // The two halves of the condition are tried apart: first fire held down with the wrong
  // FireState, then the right FireState with fire not down. Neither may end the step.
  input.FireState = Sim::FireState::PilotSkill;
  input.Fire = Down(true);
  Step(3);
  EXPECT_EQ(Current(), TutorialStep::Attack);
  input.FireState = Sim::FireState::RobotAttack;
  input.Fire = Down(false);
  Step(3);
  EXPECT_EQ(Current(), TutorialStep::Attack);
  input.Fire = Down(true);
  // The cooldown is set again right before the deciding tick, so it is still running then,
  // whatever the six ticks before took off it.
  f().Get<Sim::Player>(player).RobotAttackCooldown = FP::FromInt(1);
  Step();
  EXPECT_EQ(Current(), TutorialStep::NPCDoorApproch_1);
}

TEST_F(TutorialTest, TalkStepsLastALittleOverTheTalkTime) {
  // 1/60 s ticks (raw 1092): 90 ticks come to raw 98280, just short of 1.5 s; the 91st ends it.
  // A quarter-second tick reaches 1.5 s exactly on the 6th and must end the talk there too.
  struct Case {
    int64_t tick;
    int ticks;
  } cases[] = {{1092, 91}, {16384, 6}};
  for (const Case& k : cases) {
    simkit::KitSettings settings;
    settings.DeltaTime = FP::FromRaw(k.tick);
    // Each tick length needs a match of its own, because DeltaTime is passed in when the match is
    // created. Start replaces the previous match and finds the new player.
    Start(settings);
    for (const TutorialStep talk : {TutorialStep::NPCTalk_1, TutorialStep::NPCTalk_2, TutorialStep::NPCTalk_3}) {
      SetStep(talk);
      Step(k.ticks - 1);
      EXPECT_EQ(Current(), talk) << k.tick;
      Step();
      EXPECT_EQ(static_cast<int>(Current()), static_cast<int>(talk) + 1) << k.tick;
      // The step time must be back at zero after the change, or the next step would begin with the
      // talk's time already counted.
      EXPECT_EQ(f().Global()->TutorialStepTime, FP{});
    }
  }
}

// ---- doors

TEST_F(TutorialTest, DoorsOpenAndCloseByStep) {
  Start();
  // Bit d: door d open.
  const int open[17] = {0, 0, 0, 0, 0, 1, 1, 2, 0, 4, 4, 8, 0, 16, 16, 16, 48};
  // Reading the table: entry 7 holds 2, which is bit 1, so door 1 alone is open; entry 16 holds
  // 48, or 16 + 32, so doors 4 and 5 are open.
  for (int s = 0; s <= 16; ++s) {
    SetStep(static_cast<TutorialStep>(s));
    Place(V(-10, -40));  // away from every condition but the talks'
    Step();
    // The step may have moved on in this tick's first pass; the doors follow the step as it is.
    const int now = static_cast<int>(Current());
    const std::vector<EntityRef> doors = Doors();
    for (int d = 0; d < 6; ++d) {
      const bool expected = (open[now] >> d) & 1;
      EXPECT_EQ(static_cast<bool>(f().Get<Sim::Door>(doors[static_cast<size_t>(d)]).IsOpen), expected)
          << "step " << now << " door " << d;
      // The layer has to change together with IsOpen, as the collider is what the physics sees of
      // the door.
      EXPECT_EQ(f().Get<simkit::PhysicsCollider2D>(doors[static_cast<size_t>(d)]).Layer, expected ? 19 : 11)
          << "step " << now << " door " << d;
    }
  }
}

TEST_F(TutorialTest, AClosedDoorBlocksAndAnOpenOneLetsThrough) {
  Start();
  // Walk from room 1 straight at door 1 and on through it.
  const FPVector2 out = Sim::Utilities::GetUp(FP::FromRaw(-137160));
  for (const bool open : {false, true}) {
    // Door 1 is open in a single step of the tutorial, NPCDoorApproch_2. The step before it,
    // PilotPowerItemPick, still has it closed.
    SetStep(open ? TutorialStep::NPCDoorApproch_2 : TutorialStep::PilotPowerItemPick);
    // Starts 2 units short of the door, on the near side, and the input then pushes along the
    // door's facing direction.
    Place(TutorialSystem::DoorPoint(1) - out * F(2));
    input.MovementVector = out;
    Step(60);
    // Signed distance past the door along its facing direction: it starts at -2, stays below 0
    // while the door holds, and exceeds 1 once the player is well through.
    const FP past = FPVector2::Dot(f().Get<simkit::Transform2D>(player).Position - TutorialSystem::DoorPoint(1), out);
    if (open) {
      EXPECT_GT(past, FP::FromInt(1));
    } else {
      EXPECT_LT(past, FP{});
    }
  }
}

// ---- monsters

TEST_F(TutorialTest, ShieldMonsterWalksAsideWhileItTalks) {
  Start();
  SetStep(TutorialStep::NPCTalk_2);
  const EntityRef shield = Monster(NPCType::ShieldNPC);
  Step(200);  // the talk (91 ticks), then the fight, where it stands
  // The player has no kills, so the fight step cannot end and is still current after the remaining
  // ticks.
  EXPECT_EQ(Current(), TutorialStep::NPCBattle_2);
  EXPECT_LT(FPVector2::Distance(f().Get<simkit::Transform2D>(shield).Position, TutorialSubSystem::shieldNPCWalkTarget),
            F(0.2));
  // The others stood still.
  EXPECT_EQ(f().Get<simkit::Transform2D>(Monster(NPCType::PilotPowerNPC)).Position,
            TutorialSubSystem::pilotPowerNPCPosition);
  EXPECT_EQ(f().Get<simkit::Transform2D>(Monster(NPCType::BossNPC)).Position, TutorialSubSystem::bossNPCPosition);
}

TEST_F(TutorialTest, BossShootsOnlyAPlayerWithMoreThan190HP) {
  Start();
  SetStep(TutorialStep::NPCBattle_3);
  const EntityRef boss = Monster(NPCType::BossNPC);
  // Within its reach, in its room.
  Place(V(12, 36));
  // Without a shield, a hit comes off HP in full, which makes the exact HP values below
  // meaningful.
  C(player).Shield = C(player).MaxShield = 0;
  // 190 is the edge itself: the boss must hold its fire at this value and may shoot from 191.
  C(player).HP = 190;
  bossActions = 0;
  Step(600);
  EXPECT_EQ(bossActions, 0);
  EXPECT_EQ(C(player).HP, 190);
  // The boss paces all the while, turning at the ends.
  EXPECT_NE(f().Get<simkit::Transform2D>(boss).Position, TutorialSubSystem::bossNPCPosition);

  // With 191 it shoots, and a shot takes at most 190: the fight never kills. Its cooldown outlasts
  // a shot's flight, so no second shot is under way when it decides on the next.
  C(player).HP = 191;
  int lowest = 191;
  int mostShots = 0;
  for (int i = 0; i < 600; ++i) {
    // Putting the player back every tick keeps him within the boss's reach for the whole run, even
    // if something pushes him.
    Place(V(12, 36));
    Step();
    lowest = std::min(lowest, C(player).HP);
    mostShots = std::max(mostShots, f().Count<Sim::Projectile>());
  }
  EXPECT_EQ(mostShots, 1);
  EXPECT_GE(bossActions, 1);
  // One full hit leaves 191 - 190 = 1. With 1 HP the player is below the limit, so the boss does
  // not shoot again and he survives.
  EXPECT_EQ(lowest, 1);
  EXPECT_FALSE(static_cast<bool>(C(player).IsDead));
}

TEST_F(TutorialTest, BossSkillIsReadyAtACooldownOfExactlyZero) {
  Start();
  SetStep(TutorialStep::NPCBattle_3);
  Place(V(12, 36));
  const EntityRef boss = Monster(NPCType::BossNPC);
  // Zero is the edge of the readiness check: a cooldown that has just run out must count as ready
  // in the very next tick, not one tick later.
  f().Get<Sim::NPC>(boss).ActionCooldown = FP{};
  bossActions = 0;
  Step();
  EXPECT_EQ(bossActions, 1);
  EXPECT_EQ(f().Get<Sim::NPC>(boss).State, Sim::NPCState::Action);
  // It stands for the whole action and shoots once, at the player.
  const FPVector2 at = f().Get<simkit::Transform2D>(boss).Position;
  Step(70);
  EXPECT_EQ(f().Get<simkit::Transform2D>(boss).Position, at);
  EXPECT_EQ(bossActions, 1);
}

// ---- the built-in route

struct RouteRun {
  std::vector<TutorialStep> steps;
  int32_t ticks = 0;
  // Checksum of the last frame, which lets two runs be compared over simulation state and not just
  // over their length.
  uint64_t checksum = 0;
  bool dead = false;
};

// Plays one match with the route supplying the input until the End step, the player's death or the
// tick cap. If the match cannot be created, the run comes back empty, with no steps and zero
// ticks.
RouteRun PlayRoute(int32_t seed) {
  RouteRun run;
  auto match = TutorialMatch(seed);
  if (!match) return run;
  Sim::TutorialRoute route(static_cast<uint64_t>(seed));
  Sim::LocalMatch* m = match.get();
  // The route chooses its input from the current frame. The callback refers to the local route and
  // match, so it is valid only while this function runs.
  match->Inputs = [&route, m](int32_t slot, int32_t, Sim::Input& input) { route.Fill(m->CurrentFrame(), slot, input); };
  match->Session().Events().Subscribe<Sim::EventTutorialStepChangedEvent>(
      [&run](const Sim::EventTutorialStepChangedEvent& e) { run.steps.push_back(e.Step); });
  constexpr int32_t cap = 20 * 60 * 60;  // 20 minutes of 1/60 s ticks
  // A break skips the increment, so ticks is one less than the number of Step calls: reaching End
  // on the 100th call gives 99.
  for (; run.ticks < cap; ++run.ticks) {
    match->Step();
    Sim::Frame& f = match->CurrentFrame();
    if (f.Global()->TutorialStep == static_cast<int16_t>(TutorialStep::End)) break;
    // The player counts as alive only with a Character that is not dead; a missing Character
    // counts as not alive.
    bool alive = false;
    f.ForEach<Sim::Player>([&](EntityRef e, Sim::Player&) {
      if (const auto* c = f.TryGet<Sim::Character>(e)) alive = alive || !c->IsDead;
    });
    // The first tick is exempt, since the player arrives during it and may not have a living
    // Character yet.
    if (!alive && run.ticks > 0) {
      run.dead = true;
      break;
    }
  }
  run.checksum = match->CurrentFrame().CalculateChecksum();
  return run;
}

TEST(TutorialRouteTest, PlaysFromMoveToEndTheSameWayEachTime) {
  std::vector<TutorialStep> all;
  // Move has the value 0 and is where the match starts, so no change event announces it. The
  // expected list runs from 1 to End, which is 16.
  for (int s = 1; s <= 16; ++s) all.push_back(static_cast<TutorialStep>(s));
  // Each seed is played twice and compared with itself: equal tick counts and checksums show that
  // a run depends on the seed alone. The two seeds are not compared with each other.
  for (const int32_t seed : {1, 2}) {
    const RouteRun a = PlayRoute(seed);
    const RouteRun b = PlayRoute(seed);
    EXPECT_FALSE(a.dead) << seed;
    EXPECT_EQ(a.steps, all) << seed;
    // This also catches a run that stopped at the cap, which would not be marked as dead.
    EXPECT_LT(a.ticks, 10 * 60 * 60) << seed;  // well within the 20-minute cap
    EXPECT_EQ(a.ticks, b.ticks) << seed;
    EXPECT_EQ(a.checksum, b.checksum) << seed;
  }
}

}  // namespace
