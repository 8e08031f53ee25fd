// Monsters: placement in a Solo match on Map1 through the real start-up, and the state machine
// (roaming, following, acting, giving up) on the players' test map, where the tutorial mode leaves
// the system switched off so each test drives it after every tick.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "simulation/LocalMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/model/Events.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Projectile.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpawnPositionSpec.h"
#include "simulation/systems/NPCSystem.h"
#include "tests/simulation/systems/PlayersFixture.h"

using namespace PlayersTest;
using Sim::NPCState;
using Sim::NPCType;

namespace {

// ---- placement

std::unique_ptr<Sim::LocalMatch> SoloMatch(int32_t seed) {
  static std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Sim::Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) ADD_FAILURE() << loaded.Error();
    return loaded ? loaded.Value() : nullptr;
  }();
  Sim::RuntimeConfig config;
  config.Seed = seed;
  config.GameMode = Sim::GameMode::Solo;
  config.Map.Id = *simkit::AssetIdOfPath("Resources/DB/Map1");
  Sim::RuntimePlayer player;
  player.Name = "p";
  std::vector<std::vector<uint8_t>> players{Sim::RuntimePlayer::ToByteArray(player).Value()};
  auto created = Sim::LocalMatch::Create(Sim::RuntimeConfig::ToByteArray(config).Value(), std::move(players),
                                         simkit::KitSettings::Default(), db);
  if (!created) {
    ADD_FAILURE() << created.Error();
    return nullptr;
  }
  return std::move(created).Value();
}

TEST(NPCSystemPlacementTest, SoloPlacesTheListAtDistinctNPCPositionsWithLevelsInRange) {
  std::set<std::vector<int64_t>> layouts;
  for (const int32_t seed : {1, 2, 3}) {
    auto match = SoloMatch(seed);
    ASSERT_TRUE(match);
    match->Step();
    Sim::Frame& f = match->CurrentFrame();
    const auto* list = simkit::FindAsset<Sim::NPCSpec>(f, "Resources/DB/Tables/NPC");
    const auto* spawn = simkit::FindAsset<Sim::SpawnPositionSpec>(f, "Resources/DB/Map1_SpawnPosition");
    ASSERT_TRUE(list && spawn);
    ASSERT_LE(list->Items.size(), spawn->NPCPositions.size());

    std::vector<EntityRef> npcs;
    f.ForEach<Sim::NPC>([&](EntityRef e, Sim::NPC&) { npcs.push_back(e); });
    ASSERT_EQ(npcs.size(), list->Items.size()) << seed;
    std::set<std::pair<int64_t, int64_t>> used;
    std::vector<int64_t> layout;
    for (size_t i = 0; i < npcs.size(); ++i) {
      const Sim::NPCSpec::Item& row = list->Items[i];
      const Sim::NPC& npc = f.Get<Sim::NPC>(npcs[i]);
      const Sim::Character& c = f.Get<Sim::Character>(npcs[i]);
      const FPVector2 at = f.Get<simkit::Transform2D>(npcs[i]).Position;
      EXPECT_TRUE(f.IsCullable(npcs[i]));
      EXPECT_EQ(npc.Type, row.type);
      EXPECT_EQ(npc.ActiveSkill, row.ActiveSkill);
      EXPECT_EQ(npc.SearchRange, row.SearchRange * Sim::Consts::MeterBase);
      EXPECT_EQ(npc.ChaseRange, row.ChaseRange * Sim::Consts::MeterBase);
      EXPECT_EQ(npc.PatrolRange, row.PatrolRange * Sim::Consts::MeterBase);
      EXPECT_EQ(npc.MoveSpeed, row.MoveSpeed * Sim::Consts::MeterBase);
      EXPECT_EQ(c.MaxHP, row.HP);
      EXPECT_EQ(c.HP, row.HP);
      EXPECT_GE(c.PilotPowerLevel, row.PilotPowerLv_min);
      EXPECT_LE(c.PilotPowerLevel, row.PilotPowerLv_max);
      EXPECT_GE(c.RobotPowerLevel, row.RobotPowerLv_min);
      EXPECT_LE(c.RobotPowerLevel, row.RobotPowerLv_max);
      EXPECT_GE(c.ShieldLevel, row.ShieldLv_min);
      EXPECT_LE(c.ShieldLevel, row.ShieldLv_max);
      EXPECT_EQ(c.Shield, Sim::Utilities::GetShieldValue(c.ShieldLevel));
      EXPECT_EQ(c.MaxShield, c.Shield);
      // Still at home during the Ready countdown.
      EXPECT_EQ(npc.State, NPCState::Roaming);
      EXPECT_EQ(npc.CenterPosition, at);
      EXPECT_EQ(npc.TargetPosition, at);
      bool known = false;
      for (const FPVector2& p : spawn->NPCPositions) known = known || p == at;
      EXPECT_TRUE(known) << i;
      used.insert({at.X.RawValue, at.Y.RawValue});
      layout.push_back(at.X.RawValue);
      layout.push_back(c.RobotPowerLevel);
    }
    EXPECT_EQ(used.size(), npcs.size()) << seed;
    layouts.insert(layout);
  }
  EXPECT_GT(layouts.size(), 1u);  // the order and the levels are drawn
}

TEST(NPCSystemPlacementTest, SoloMatchWithMonstersRepeatsExactly) {
  uint64_t sums[2] = {};
  for (uint64_t& sum : sums) {
    auto match = SoloMatch(4);
    ASSERT_TRUE(match);
    for (int i = 0; i < 1200; ++i) match->Step();
    sum = match->CurrentFrame().CalculateChecksum();
  }
  EXPECT_EQ(sums[0], sums[1]);
}

// ---- behaviour

constexpr FPVector2 kHome{FP::FromInt(0), FP::FromInt(20)};

Sim::NPCSpec::Item Row(NPCType type, int32_t skill) {
  Sim::NPCSpec::Item row;
  row.type = type;
  row.HP = 2000;
  row.MoveSpeed = FP::FromInt(3);
  row.PatrolRange = FP::FromInt(4);
  row.SearchRange = FP::FromInt(6);
  row.ChaseRange = FP::FromInt(10);
  row.ActiveSkill = skill;
  row.RobotPowerLv_min = row.RobotPowerLv_max = 1;
  row.PilotPowerLv_min = row.PilotPowerLv_max = 1;
  return row;
}

class NPCSystemTest : public PlayersFixture {
 protected:
  EntityRef AddNPC(NPCType type = NPCType::RobotPowerNPC, int32_t skill = 30001, FPVector2 at = kHome) {
    return Sim::NPCSystem::CreateNPC(f(), Row(type, skill), at);
  }
  // A match with one human at `at`, its first tick run (the human exists from then on).
  void Start(FPVector2 at) {
    StartMatch({At(at)});
    match->Step();
  }
  Sim::NPC& N(EntityRef e) { return f().Get<Sim::NPC>(e); }
  // One tick of the match, then the monsters' turn; returns the action events the turn raised.
  int Tick() {
    match->Step();
    f().ReleaseEvents();
    system.Update(f());
    int actions = 0;
    for (const auto& ev : f().RaisedEvents()) actions += ev->Id() == Sim::EventNPCActionEvent::ID;
    return actions;
  }
  void Teleport(EntityRef e, FPVector2 p) { T(e).Position = p; }
  int Projectiles() { return f().Count<Sim::Projectile>(); }

  Sim::NPCSystem system;
};

TEST_F(NPCSystemTest, TimingTable) {
  struct Case {
    NPCType type;
    int64_t state, action;
  } cases[] = {{NPCType::RobotPowerNPC, 62225, 19650},
               {NPCType::PilotPowerNPC, 62225, 19650},
               {NPCType::ShieldNPC, 62225, 15720},
               {NPCType::BossNPC, 85150, 32750},
               {static_cast<NPCType>(9), 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sim::NPCSystem::GetStateTime(c.type).RawValue, c.state);
    EXPECT_EQ(Sim::NPCSystem::GetActionTime(c.type).RawValue, c.action);
  }
}

// A new monster draws its pilot power, then its robot power, then its shield level, each from its
// row's minimum to its maximum, both included.
TEST_F(NPCSystemTest, ANewMonsterDrawsPilotRobotThenShieldLevelsWithTheMaximaIncluded) {
  Start(V(0, -20));
  Sim::NPCSpec::Item row = Row(NPCType::RobotPowerNPC, 30001);
  row.PilotPowerLv_min = 0;
  row.PilotPowerLv_max = 3;
  row.RobotPowerLv_min = 1;
  row.RobotPowerLv_max = 4;
  row.ShieldLv_min = 2;
  row.ShieldLv_max = 3;
  std::set<int16_t> pilots, robots, shields;
  for (int i = 0; i < 64; ++i) {
    simkit::RNGSession peek = f().Global()->RngSession;
    const int32_t pilot = peek.Next(0, 4), robot = peek.Next(1, 5), shield = peek.Next(2, 4);
    const EntityRef npc = Sim::NPCSystem::CreateNPC(f(), row, V(-40 + i, 30));
    ASSERT_EQ(C(npc).PilotPowerLevel, pilot) << i;
    ASSERT_EQ(C(npc).RobotPowerLevel, robot) << i;
    ASSERT_EQ(C(npc).ShieldLevel, shield) << i;
    EXPECT_EQ(f().Global()->RngSession.State, peek.State) << i;  // nothing else drawn
    pilots.insert(C(npc).PilotPowerLevel);
    robots.insert(C(npc).RobotPowerLevel);
    shields.insert(C(npc).ShieldLevel);
  }
  EXPECT_EQ(pilots, (std::set<int16_t>{0, 1, 2, 3}));
  EXPECT_EQ(robots, (std::set<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(shields, (std::set<int16_t>{2, 3}));
}

TEST_F(NPCSystemTest, RoamingStaysWithinPatrolRangeOfHome) {
  Start(V(0, -20));  // 40 away: far out of sight range
  const EntityRef npc = AddNPC();
  std::set<std::pair<int64_t, int64_t>> targets;
  for (int i = 0; i < 1200; ++i) {
    Tick();
    const Sim::NPC& n = N(npc);
    ASSERT_EQ(n.State, NPCState::Roaming) << i;
    ASSERT_EQ(n.CenterPosition, kHome);
    ASSERT_LE(FPVector2::Distance(n.TargetPosition, kHome), n.PatrolRange) << i;
    // It walks toward targets within the range; allow the body's radius and one tick of motion.
    ASSERT_LE(FPVector2::Distance(T(npc).Position, kHome), n.PatrolRange + FP::FromInt(1)) << i;
    targets.insert({n.TargetPosition.X.RawValue, n.TargetPosition.Y.RawValue});
  }
  EXPECT_GE(targets.size(), 3u);  // it keeps picking new points
}

TEST_F(NPCSystemTest, RoamingDrawThatFindsNoMeshPointKeepsTheTarget) {
  Start(V(0, -20));
  const EntityRef npc = AddNPC();
  N(npc).CenterPosition = V(500, 500);  // no mesh within the patrol range
  const FPVector2 at = T(npc).Position;
  for (int i = 0; i < 10; ++i) {
    N(npc).TargetPosition = at;
    Tick();
    EXPECT_EQ(N(npc).TargetPosition, at);
    EXPECT_EQ(N(npc).State, NPCState::Roaming);
  }
}

TEST_F(NPCSystemTest, ChaseStartsWithinSearchRangeAndEndsBeyondChaseRange) {
  Start(V(0, -20));
  const EntityRef player = PlayerOf(0);
  const EntityRef npc = AddNPC();
  Tick();
  // Just inside the search range (6 x MeterBase = 7.2): found on the NPC's search tick, one in four.
  Teleport(player, V(0, 20 - 7));
  int ticks = 0;
  while (N(npc).State == NPCState::Roaming && ticks < 8) {
    Teleport(player, V(0, 20 - 7));
    Tick();
    ++ticks;
  }
  ASSERT_EQ(N(npc).State, NPCState::Following);
  EXPECT_LE(ticks, 4);
  EXPECT_EQ(N(npc).FollowEntity, player);
  EXPECT_TRUE(N(npc).IsFolloweeVisible);

  // Beyond the chase range (10 x MeterBase = 12): it gives up where it stands, which is its new home.
  Teleport(player, V(0, -25));
  Tick();
  ASSERT_EQ(N(npc).State, NPCState::Roaming);
  EXPECT_EQ(N(npc).CenterPosition, N(npc).TargetPosition);
  EXPECT_NE(N(npc).CenterPosition, kHome);
}

TEST_F(NPCSystemTest, OfTwoPlayersAtTheSameDistanceTheLaterIsFollowed) {
  StartMatch({At(V(-5, 20)), At(V(5, 20))});
  match->Step();
  const EntityRef npc = AddNPC();
  ASSERT_LT(PlayerOf(0).Index, PlayerOf(1).Index);
  for (int i = 0; i < 8 && N(npc).State != NPCState::Following; ++i) {
    match->Step();
    Teleport(npc, kHome);
    Teleport(PlayerOf(0), V(-5, 20));
    Teleport(PlayerOf(1), V(5, 20));
    system.Update(f());
  }
  ASSERT_EQ(N(npc).State, NPCState::Following);
  EXPECT_EQ(N(npc).FollowEntity, PlayerOf(1));
}

TEST_F(NPCSystemTest, PlayerBeyondSearchRangeIsIgnored) {
  Start(V(0, 20 - 8));  // 8 > 7.2
  const EntityRef npc = AddNPC();
  for (int i = 0; i < 8; ++i) {
    Teleport(PlayerOf(0), V(0, 20 - 8));
    N(npc).TargetPosition = T(npc).Position;  // stay put
    Tick();
    EXPECT_EQ(N(npc).State, NPCState::Roaming);
  }
}

TEST_F(NPCSystemTest, ActsOncePerActionAfterItsCooldownAndShootsOnce) {
  Start(V(0, 20 - 5));
  const EntityRef player = PlayerOf(0);
  const EntityRef npc = AddNPC();
  const FP cooldown = simkit::FindAsset<Sim::SkillSpec>(f(), "Resources/DB/Tables/Skill30001")->Cooldown;
  const FP dt = f().DeltaTime();
  int actions = 0, actionStarts = 0, shots = 0;
  NPCState last = N(npc).State;
  int firstActionTick = -1;
  const int ticks = 600;
  for (int i = 0; i < ticks; ++i) {
    Teleport(player, V(0, 20 - 5));
    C(player).HP = C(player).MaxHP;  // keep the target alive
    const int before = Projectiles();
    actions += Tick();
    shots += Projectiles() > before;
    const NPCState now = N(npc).State;
    if (now == NPCState::Action && last != NPCState::Action) {
      ++actionStarts;
      if (firstActionTick < 0) firstActionTick = i;
      EXPECT_EQ(N(npc).ActionCooldown, cooldown - dt);  // restarted, then this tick's share
      EXPECT_EQ(N(npc).StateTime, Sim::NPCSystem::GetStateTime(NPCType::RobotPowerNPC));
    }
    last = now;
  }
  ASSERT_GT(actionStarts, 2);
  EXPECT_EQ(actions, actionStarts);  // one event per start
  EXPECT_GE(shots, actionStarts - 1);  // one shot per action (the last one may still be pending)
  EXPECT_LE(shots, actionStarts);
  // The first action waits for the cooldown drawn at placement.
  EXPECT_GE(FP::FromInt(firstActionTick + 1) * dt, cooldown - FP::FromInt(1));
  // Between starts at least the cooldown passes: no more starts than the run allows.
  EXPECT_LE(actionStarts, (FP::FromInt(ticks) * dt / cooldown).AsInt() + 1);
}

TEST_F(NPCSystemTest, ShieldNPCIgnoresPlayersAndShieldsItselfWhenHurt) {
  Start(V(0, 20 - 3));
  const EntityRef npc = AddNPC(NPCType::ShieldNPC, 30003);
  N(npc).ActionCooldown = FP{};
  int actions = 0;
  for (int i = 0; i < 30; ++i) {
    Teleport(PlayerOf(0), V(0, 20 - 3));
    actions += Tick();
  }
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(N(npc).State, NPCState::Roaming);
  EXPECT_EQ(Projectiles(), 0);

  // 90% of MaxHP is not below 90%; one point less is.
  C(npc).HP = C(npc).MaxHP * 9 / 10;
  for (int i = 0; i < 5; ++i) actions += Tick();
  EXPECT_EQ(actions, 0);
  C(npc).HP -= 1;
  actions += Tick();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(N(npc).State, NPCState::Action);
  for (int i = 0; i < 120 && N(npc).State == NPCState::Action; ++i) actions += Tick();
  EXPECT_TRUE(Sim::Characters::IsBuffExists(f(), C(npc), Sim::CharacterBuffType::ReduceDamage));
  EXPECT_EQ(N(npc).State, NPCState::Roaming);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(Projectiles(), 0);
}

TEST_F(NPCSystemTest, DeadFolloweeSendsItBackToRoaming) {
  Start(V(0, 20 - 5));
  const EntityRef player = PlayerOf(0);
  const EntityRef npc = AddNPC();
  for (int i = 0; i < 8 && N(npc).State != NPCState::Following; ++i) Tick();
  ASSERT_EQ(N(npc).State, NPCState::Following);
  // Its target stands within the keep-off distance of 6: it holds still and faces it.
  Tick();
  ASSERT_EQ(N(npc).State, NPCState::Following);
  EXPECT_EQ(B(npc).Velocity, FPVector2{});
  C(player).IsDead = true;
  Tick();
  EXPECT_EQ(N(npc).State, NPCState::Roaming);
  for (int i = 0; i < 8; ++i) Tick();
  EXPECT_EQ(N(npc).State, NPCState::Roaming);  // and never picks a dead player up again
}

TEST_F(NPCSystemTest, StunEndsAnActionAndRestartsTheCooldown) {
  Start(V(0, 20 - 5));
  const EntityRef npc = AddNPC();
  N(npc).ActionCooldown = FP{};
  for (int i = 0; i < 12 && N(npc).State != NPCState::Action; ++i) {
    Teleport(PlayerOf(0), V(0, 20 - 5));
    Tick();
  }
  ASSERT_EQ(N(npc).State, NPCState::Action);
  ASSERT_TRUE(Sim::Characters::AddBuff(f(), npc, Sim::CharacterBuffType::Stun, EntityRef::None(),
                                       simkit::NullableFP::Of(FP::FromInt(1)), FP{}));
  const int before = Projectiles();
  Tick();
  EXPECT_EQ(N(npc).State, NPCState::Following);
  EXPECT_EQ(N(npc).ActionCooldown, FP::FromRaw(98304));  // 1.5 s again
  EXPECT_EQ(Projectiles(), before);                      // no shot
}

TEST_F(NPCSystemTest, DeathDropsItsLevels) {
  Start(V(0, -20));
  const EntityRef npc = AddNPC();
  const int32_t itemsBefore = f().Count<Sim::Item>();
  Sim::Characters::OnDamaged(f(), npc, PlayerOf(0), 100000);
  ASSERT_TRUE(C(npc).IsDead);
  // Robot power 1 and pilot power 1 (no shield level); no heal kit outside Solo.
  EXPECT_EQ(f().Count<Sim::Item>() - itemsBefore, 2);
  const FPVector2 at = T(npc).Position;
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(T(npc).Position, at);  // dead monsters are left alone
}


// The search runs on one tick in four per monster: the living monster counted n looks when the frame
// number and n agree mod 4 (a dead monster is not counted).
TEST_F(NPCSystemTest, EachMonsterSearchesOnItsOwnTickInFour) {
  Start(V(1, 15));
  const EntityRef dead = AddNPC(NPCType::RobotPowerNPC, 30001, V(-2, 20));
  const EntityRef first = AddNPC(NPCType::RobotPowerNPC, 30001, V(0, 20));
  const EntityRef second = AddNPC(NPCType::RobotPowerNPC, 30001, V(2, 20));
  C(dead).IsDead = true;
  int32_t foundOn[2] = {-1, -1};
  for (int i = 0; i < 8; ++i) {
    match->Step();
    Teleport(PlayerOf(0), V(1, 15));  // about 5 from both: well inside the search range of 7.2
    Teleport(first, V(0, 20));
    Teleport(second, V(2, 20));
    system.Update(f());
    const EntityRef npcs[2] = {first, second};
    for (int k = 0; k < 2; ++k)
      if (foundOn[k] < 0 && N(npcs[k]).State == NPCState::Following) foundOn[k] = f().Number();
  }
  ASSERT_GE(foundOn[0], 0);
  ASSERT_GE(foundOn[1], 0);
  EXPECT_EQ(foundOn[0] % 4, 0);
  EXPECT_EQ(foundOn[1] % 4, 1);
}

// A monster following a visible player stops while its waypoint is within 6 (a plain length, not
// scaled by MeterBase), and walks at its speed beyond that.
TEST_F(NPCSystemTest, FollowingKeepsOffSixUnits) {
  struct Case {
    double gap;
    bool moves;
  } cases[] = {{6, false}, {5.5, false}, {6.25, true}, {7, true}};
  for (const Case& c : cases) {
    Start(V(0, 20 - c.gap));
    const EntityRef npc = AddNPC();
    N(npc).State = NPCState::Following;
    N(npc).FollowEntity = PlayerOf(0);
    N(npc).IsFolloweeVisible = true;
    for (int i = 0; i < 3; ++i) {
      N(npc).ActionCooldown = FP::FromInt(100);  // no action: only the walk
      match->Step();
      Teleport(npc, kHome);
      Teleport(PlayerOf(0), V(0, 20 - c.gap));
      system.Update(f());
      ASSERT_EQ(N(npc).State, NPCState::Following) << c.gap;
      if (c.moves) {
        EXPECT_NEAR(B(npc).Velocity.Magnitude().RawValue, (F(3) * Sim::Consts::MeterBase).RawValue, 8) << c.gap;
        EXPECT_LT(B(npc).Velocity.Y, FP{}) << c.gap;
      } else {
        EXPECT_EQ(B(npc).Velocity, FPVector2{}) << c.gap;
      }
    }
  }
}

// When the followee drops out of sight the target is pushed 2 further along the way the monster was
// going, once; the monster gives up on reaching it.
TEST_F(NPCSystemTest, LosingSightOvershootsTheLastSeenPlaceByTwoOnce) {
  Start(V(3, 15));
  const EntityRef player = PlayerOf(0);
  const EntityRef npc = AddNPC();
  N(npc).State = NPCState::Following;
  N(npc).FollowEntity = player;
  N(npc).IsFolloweeVisible = true;
  N(npc).ActionCooldown = FP::FromInt(100);
  Tick();  // sees it: the target is the player's place
  ASSERT_EQ(N(npc).TargetPosition, T(player).Position);

  // Hidden in a bush the monster is not in.
  match->Step();
  C(player).BushIndex = 5;
  C(player).ForceVisibleTime = FP{};
  const FPVector2 from = T(npc).Position;
  const FPVector2 seen = N(npc).TargetPosition;
  system.Update(f());
  ASSERT_EQ(N(npc).State, NPCState::Following);
  EXPECT_FALSE(N(npc).IsFolloweeVisible);
  const FPVector2 pushed = seen + (seen - from).Normalized() * F(2);
  EXPECT_EQ(N(npc).TargetPosition, pushed);
  EXPECT_GT(FPVector2::Distance(seen, N(npc).TargetPosition), F(1.99));

  match->Step();
  C(player).BushIndex = 5;
  system.Update(f());
  EXPECT_EQ(N(npc).TargetPosition, pushed);  // not pushed again while it stays unseen

  // Closer than 1 to the pushed target it turns back to roaming; at 1 it goes on.
  for (const double gap : {1.5, 1.0}) {
    match->Step();
    C(player).BushIndex = 5;
    Teleport(npc, pushed + V(gap, 0));
    system.Update(f());
    EXPECT_EQ(N(npc).State, NPCState::Following) << gap;
  }
  match->Step();
  C(player).BushIndex = 5;
  Teleport(npc, pushed + V(0.75, 0));
  system.Update(f());
  EXPECT_EQ(N(npc).State, NPCState::Roaming);
}

// A roaming monster draws its next point only once closer than 1 to its target (a draw may find
// no point and try again on the next tick).
TEST_F(NPCSystemTest, RoamingDrawsTheNextPointOnlyCloserThanOneToTheTarget) {
  for (const double gap : {1.5, 1.0, 0.75}) {
    Start(V(20, -30));
    const EntityRef npc = AddNPC();
    const FPVector2 target = kHome + V(gap, 0);
    N(npc).TargetPosition = target;
    for (int i = 0; i < 20 && N(npc).TargetPosition == target; ++i) {
      match->Step();
      Teleport(npc, kHome);
      system.Update(f());
    }
    EXPECT_EQ(N(npc).TargetPosition == target, gap >= 1) << gap;
  }
}

// The shot is cast at the aimed place, or at the wall in the way: a lobbed shot's flight length is
// that distance less the spawn offset of 1.3.
TEST_F(NPCSystemTest, AWallInTheWayShortensTheCastDistance) {
  struct Case {
    FPVector2 target;
    double distance;  // from the monster at (-25, 0)
  } cases[] = {{V(-20, 0), 5}, {V(-35, 0), 4}, {V(-25, -6), 6}};  // the wall's face is at x = -29
  for (const Case& c : cases) {
    Start(V(20, -30));
    const EntityRef npc = AddNPC(NPCType::RobotPowerNPC, 10201, V(-25, 0));  // a lobbed shot
    match->Step();
    Teleport(npc, V(-25, 0));
    N(npc).State = NPCState::Action;
    N(npc).TargetPosition = c.target;
    N(npc).ActionTime = FP::FromRaw(-1);
    N(npc).StateTime = FP::FromInt(1);
    system.Update(f());
    std::vector<Sim::CurveProjectile> shots;
    f().ForEach<Sim::CurveProjectile>([&](EntityRef, Sim::CurveProjectile& p) { shots.push_back(p); });
    ASSERT_EQ(shots.size(), 1u) << c.distance;
    EXPECT_NEAR(shots[0].Distance.RawValue, (F(c.distance) - F(1.3)).RawValue, 16) << c.distance;
  }
}

// A pilot-power monster builds its shot as a pilot skill (its pilot power amplifies it); every other
// attacker as a robot attack. Power 3 gives 1.5 times the 150 of the skill.
TEST_F(NPCSystemTest, APilotPowerMonsterShootsWithItsPilotPower) {
  struct Case {
    NPCType type;
    int32_t skill;
    int16_t robotPower, pilotPower;
    int64_t value;
  } cases[] = {{NPCType::PilotPowerNPC, 30002, 1, 3, 225}, {NPCType::PilotPowerNPC, 30002, 3, 1, 150},
               {NPCType::RobotPowerNPC, 30001, 3, 1, 225}, {NPCType::RobotPowerNPC, 30001, 1, 3, 150}};
  for (const Case& c : cases) {
    Start(V(20, -30));
    const EntityRef npc = AddNPC(c.type, c.skill);
    match->Step();
    C(npc).RobotPowerLevel = c.robotPower;
    C(npc).PilotPowerLevel = c.pilotPower;
    N(npc).State = NPCState::Action;
    N(npc).TargetPosition = kHome + V(0, -5);
    N(npc).ActionTime = FP::FromRaw(-1);
    N(npc).StateTime = FP::FromInt(1);
    system.Update(f());
    std::vector<Sim::Projectile> shots;
    f().ForEach<Sim::Projectile>([&](EntityRef, Sim::Projectile& p) { shots.push_back(p); });
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].Actions()[0].EventType, Sim::SkillEventType::Attack);
    EXPECT_EQ(shots[0].Actions()[0].Value, FP::FromInt(c.value))
        << static_cast<int>(c.type) << " robot " << c.robotPower << " pilot " << c.pilotPower;
  }
}

// The chase ends only when the seen target is farther than the chase range (10 x MeterBase, raw
// 786430, just under 12): at the range itself it goes on.
TEST_F(NPCSystemTest, TheChaseEndsJustBeyondTheChaseRange) {
  constexpr int64_t range = 786430;
  // The gaps straight below home whose measured distance is the range itself and the next above it.
  int64_t atRange = 0, beyond = 0;
  for (int64_t g = range - 1024; g < range + 1024 && beyond == 0; ++g) {
    const int64_t d = FPVector2{FP{}, FP::FromRaw(g)}.Magnitude().RawValue;
    if (d == range && atRange == 0) atRange = g;
    if (d > range) beyond = g;
  }
  ASSERT_NE(atRange, 0);
  ASSERT_NE(beyond, 0);
  struct Case {
    int64_t gapRaw;
    NPCState want;
  } cases[] = {{atRange, NPCState::Following}, {720896, NPCState::Following}, {beyond, NPCState::Roaming},
               {851968, NPCState::Roaming}};
  for (const Case& c : cases) {
    const FPVector2 at = kHome - FPVector2{FP{}, FP::FromRaw(c.gapRaw)};
    Start(at);
    const EntityRef npc = AddNPC();
    ASSERT_EQ(N(npc).ChaseRange.RawValue, range);
    match->Step();
    N(npc).State = NPCState::Following;
    N(npc).FollowEntity = PlayerOf(0);
    N(npc).IsFolloweeVisible = true;
    N(npc).ActionCooldown = FP::FromInt(100);
    Teleport(npc, kHome);
    Teleport(PlayerOf(0), at);
    system.Update(f());
    EXPECT_EQ(N(npc).State, c.want) << c.gapRaw;
    if (c.want == NPCState::Roaming) {
      EXPECT_EQ(N(npc).CenterPosition, kHome);  // its home is where it gave up
      EXPECT_EQ(N(npc).TargetPosition, kHome);
    } else {
      EXPECT_EQ(N(npc).TargetPosition, at);
    }
  }
}

// The end of a monster's tick: it turns toward where it goes (or, standing, toward its target)
// unless stunned, and a knockback is added to its velocity only while it can be hit.
TEST_F(NPCSystemTest, TurningAndKnockbackAtTheEndOfItsTick) {
  using BT = Sim::CharacterBuffType;
  struct Case {
    const char* name;
    std::vector<BT> buffs;
    bool acting, knockback;
    bool wantMoves, wantPushed, wantTurn;
  } cases[] = {
      {"walking turns toward its way", {}, false, false, true, false, true},
      {"acting stands and turns toward its target", {}, true, false, false, false, true},
      {"stunned: pushed, not turned", {BT::Stun}, false, true, false, true, false},
      {"vanished: not pushed, still turned", {BT::Disappear}, false, true, false, false, true},
      {"walking and pushed", {}, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(V(20, -30));
    const EntityRef npc = AddNPC();
    match->Step();
    T(npc).Rotation = FP{};
    N(npc).TargetPosition = kHome + V(3, 0);  // roaming there, or aiming at it: to the right
    if (c.acting) {
      N(npc).State = NPCState::Action;
      N(npc).ActionTime = N(npc).StateTime = FP::FromInt(1);
    }
    C(npc).KnockbackPower = c.knockback ? V(0, 2) : FPVector2{};
    for (const BT buff : c.buffs) Sim::Characters::AddBuff(f(), npc, buff, npc, simkit::NullableFP::Of(F(5)), FP{});
    system.Update(f());
    const FPVector2 walk = B(npc).Velocity - (c.wantPushed ? V(0, 2) : FPVector2{});
    EXPECT_EQ(walk != FPVector2{}, c.wantMoves) << walk.X.RawValue << " " << walk.Y.RawValue;
    if (c.wantMoves) {
      EXPECT_NEAR(walk.Magnitude().RawValue, (F(3) * Sim::Consts::MeterBase).RawValue, 8);
    }
    EXPECT_EQ(T(npc).Rotation != FP{}, c.wantTurn) << T(npc).Rotation.RawValue;
    if (c.wantTurn) {  // one step toward +x, by 20 x delta time
      const FP want = simkit::FPMath::LerpAngle(FP{}, Sim::Utilities::GetAngle(V(1, 0)), FP::FromInt(20) * f().DeltaTime());
      EXPECT_EQ(T(npc).Rotation, want);
    }
  }
}

}  // namespace
