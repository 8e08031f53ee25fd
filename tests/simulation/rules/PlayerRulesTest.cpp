#include "simulation/rules/PlayerRules.h"

#include <gtest/gtest.h>

#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/SkillSpec.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::FireState;
using Sim::PlayerEventType;
namespace Players = Sim::Players;

namespace {

class PlayerRulesTest : public RulesFixture {
 protected:
  PlayerRulesTest() {
    attack.Cooldown = FP::FromInt(2);
    attack.DistanceMax = FP::FromInt(5);
    skill.DistanceMin = FP::FromInt(1);
    skill.DistanceMax = FP::FromInt(3);
    pilotSkill.Cooldown = FP::FromInt(-1);
    auto robot = std::make_unique<Sim::Robots::Base>();
    robot->AttackSpec = &attack;
    robot->SkillSpec = &skill;
    Sim::Robots::Register(Sim::RobotType::Guardian, std::move(robot));
    auto pilot = std::make_unique<Sim::Pilots::Base>();
    pilot->SkillSpec = &pilotSkill;
    Sim::Pilots::Register(Sim::PilotType::Frank, std::move(pilot));
  }
  ~PlayerRulesTest() override {
    Sim::Robots::Register(Sim::RobotType::Guardian, nullptr);
    Sim::Pilots::Register(Sim::PilotType::Frank, nullptr);
  }

  Sim::SkillSpec attack, skill, pilotSkill;
};

}  // namespace

TEST_F(PlayerRulesTest, SkillDataByFireState) {
  const EntityRef e = AddPlayer(100);
  Sim::Player& p = P(e);
  struct Case {
    FireState State;
    const Sim::SkillSpec* Spec;
    FP* Cooldown;
    PlayerEventType Event;
  };
  for (Case c : {Case{FireState::RobotAttack, &attack, &p.RobotAttackCooldown, PlayerEventType::RobotAttack},
                 Case{FireState::RobotSkill, &skill, &p.RobotSkillCooldown, PlayerEventType::RobotSkill},
                 Case{FireState::PilotSkill, &pilotSkill, &p.PilotSkillCooldown, PlayerEventType::PilotSkill},
                 Case{FireState::PilotPassive, nullptr, nullptr, PlayerEventType::RobotAttack},
                 Case{FireState::None, nullptr, nullptr, PlayerEventType::RobotAttack}}) {
    const Sim::SkillSpec* spec = &attack;
    FP* cooldown = &p.UpperAngle;
    PlayerEventType event = PlayerEventType::UseHealKit;
    Players::GetSkillData(p, c.State, spec, cooldown, event);
    EXPECT_EQ(spec, c.Spec);
    EXPECT_EQ(cooldown, c.Cooldown);
    EXPECT_EQ(event, c.Event);
  }
  EXPECT_NE(Players::GetRobotData(p), nullptr);
  p.RobotType = Sim::RobotType::Speedster;  // no script
  EXPECT_EQ(Players::GetRobotData(p), nullptr);
  const Sim::SkillSpec* spec = nullptr;
  FP* cooldown = nullptr;
  PlayerEventType event{};
  Players::GetSkillData(p, FireState::RobotAttack, spec, cooldown, event);
  EXPECT_EQ(spec, nullptr);
  EXPECT_EQ(cooldown, &p.RobotAttackCooldown);
}

TEST_F(PlayerRulesTest, InputOfBotsAndHumans) {
  const EntityRef bot = AddPlayer(100), human = AddPlayer(100);
  P(bot).BotData.Input.FireAngle = F(1);
  P(human).BotData.IsBot = false;
  P(human).PlayerRef = simkit::PlayerRef::FromSlot(3);
  Sim::Input input{};
  input.FireAngle = F(2);
  f.SetPlayerInput(3, input);
  EXPECT_EQ(Players::GetInput(f, P(bot)).FireAngle, F(1));
  EXPECT_EQ(Players::GetInput(f, P(human)).FireAngle, F(2));
  P(human).PlayerRef = simkit::PlayerRef::None();
  EXPECT_EQ(Players::GetInput(f, P(human)).FireAngle, FP{});
}

TEST_F(PlayerRulesTest, UseSkillFixesStateDistanceAndCooldown) {
  const EntityRef e = AddPlayer(100, V(0, 0));
  Sim::Input& input = P(e).BotData.Input;
  input.FireAngle = F(0.5);
  input.FireMagnitude = FP{};
  ClearEvents();
  Players::UseSkill(f, e, FireState::RobotAttack);
  EXPECT_EQ(P(e).FireState, FireState::RobotAttack);
  EXPECT_EQ(P(e).FireStateAngle, F(0.5));
  EXPECT_EQ(P(e).FireStateDistance, FP{});
  EXPECT_EQ(P(e).FireStateTime, -f.Global()->DeltaTime);
  EXPECT_EQ(P(e).RobotAttackCooldown, FP::FromInt(1));
  auto started = Raised<Sim::EventPlayerEvent>();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]->Source, e);
  EXPECT_EQ(started[0]->EventType, PlayerEventType::RobotAttack);
  EXPECT_EQ(started[0]->Rotation, F(0.5));

  // A running cooldown starts nothing.
  P(e).FireState = FireState::None;
  Players::UseSkill(f, e, FireState::RobotAttack);
  EXPECT_EQ(P(e).FireState, FireState::None);
  EXPECT_EQ(Raised<Sim::EventPlayerEvent>().size(), 1u);

  // A spec without cooldown leaves the fraction at 0; the distance is lerped and scaled.
  input.FireMagnitude = F(0.5);
  Players::UseSkill(f, e, FireState::PilotSkill);
  EXPECT_EQ(P(e).PilotSkillCooldown, FP{});
  EXPECT_EQ(P(e).FireStateDistance, FP{});  // pilot skill: both ends 0
  Players::UseSkill(f, e, FireState::RobotSkill);
  EXPECT_NEAR(P(e).FireStateDistance.AsDouble(), 2.4, 0.001);  // lerp(1, 3, 0.5) x 1.2
}

TEST_F(PlayerRulesTest, TheCastStopsAtTheFirstWall) {
  const EntityRef e = AddPlayer(100, V(0, 0));
  const EntityRef wall = f.Create();
  f.Add<simkit::Transform2D>(wall, simkit::Transform2D{V(0, 3.5), FP{}});
  simkit::PhysicsCollider2D collider{};
  collider.Layer = simkit::PhysicsLayers::HighObstacle;
  collider.Shape = simkit::Shape2D::MakeBox(V(5, 0.5));
  f.Add<simkit::PhysicsCollider2D>(wall, collider);
  P(e).BotData.Input.FireMagnitude = FP::FromInt(1);  // 5 x 1.2 = 6 without the wall
  Players::UseSkill(f, e, FireState::RobotAttack);
  EXPECT_NEAR(P(e).FireStateDistance.AsDouble(), 3, 0.001);

  // A wall out of reach, or aside, does not shorten it.
  P(e).FireState = FireState::None;
  P(e).RobotAttackCooldown = FP{};
  P(e).BotData.Input.FireAngle = simkit::FPConst::Pi;
  Players::UseSkill(f, e, FireState::RobotAttack);
  EXPECT_NEAR(P(e).FireStateDistance.AsDouble(), 6, 0.001);
}

TEST_F(PlayerRulesTest, HealKit) {
  const EntityRef e = AddPlayer(1001);
  P(e).HealKitCount = 2;
  Players::UseHealKit(f, e);  // full hit points: nothing, the kit is kept
  EXPECT_EQ(P(e).HealKitCount, 2);
  EXPECT_TRUE(f.RaisedEvents().empty());

  C(e).HP = 500;
  Players::UseHealKit(f, e);
  EXPECT_EQ(C(e).HP, 750);  // 1001 / 4 = 250.25
  EXPECT_EQ(P(e).HealKitCount, 1);
  EXPECT_EQ(P(e).UsedHealKitCount, 1);
  EXPECT_EQ(P(e).HealKitTime, FP::FromInt(1));
  auto used = Raised<Sim::EventCharacterEvent>();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used[0]->EventType, Sim::CharacterEventType::UseHealKit);
  ASSERT_EQ(Raised<Sim::EventCharacterHealed>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventCharacterHealed>()[0]->Source, e);

  P(e).HealKitCount = 0;
  Players::UseHealKit(f, e);
  EXPECT_EQ(C(e).HP, 750);
}
