#include "simulation/rules/Utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/simkit/FPMath.h"
#include "simulation/specs/SkillEventSpec.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::Utilities;

namespace {

class UtilitiesTest : public RulesFixture {
 protected:
  void Block(FPVector2 at, int32_t layer) {
    const EntityRef e = f.Create();
    f.Add<simkit::Transform2D>(e, simkit::Transform2D{at, FP{}});
    simkit::PhysicsCollider2D collider{};
    collider.Layer = layer;
    collider.Shape = simkit::Shape2D::MakeCircle(F(0.5));
    f.Add<simkit::PhysicsCollider2D>(e, collider);
  }
};

}  // namespace

TEST_F(UtilitiesTest, SmallTables) {
  EXPECT_EQ(Utilities::GetDangerZoneDamage(1), 50);
  EXPECT_EQ(Utilities::GetDangerZoneDamage(2), 55);
  EXPECT_EQ(Utilities::GetDangerZoneDamage(3), 60);
  const int32_t shields[] = {0, 250, 500, 1000, 2000, 0};
  for (int level = 0; level <= 5; ++level) EXPECT_EQ(Utilities::GetShieldValue(level), shields[level]) << level;
  EXPECT_EQ(Utilities::GetShieldValue(-1), 0);
}

TEST_F(UtilitiesTest, RandomIndexesDrawOncePerUnequalPair) {
  simkit::RNGSession rng = simkit::RNGSession::FromSeed(3), reference = rng;
  EXPECT_TRUE(Utilities::GetRandomIndexes(rng, 0).empty());
  EXPECT_EQ(rng.State, reference.State);
  auto two = Utilities::GetRandomIndexes(rng, 2);  // i = 0 draws, i = 1 has equal bounds
  reference.Next();
  EXPECT_EQ(rng.State, reference.State);
  EXPECT_EQ(two.size(), 2u);
  for (int count : {1, 7, 20}) {
    auto indexes = Utilities::GetRandomIndexes(rng, count);
    std::sort(indexes.begin(), indexes.end());
    for (int i = 0; i < count; ++i) EXPECT_EQ(indexes[i], i);
  }
}

TEST_F(UtilitiesTest, AverageLevelsOfHumans) {
  EXPECT_EQ(Utilities::GetPlayerPilotAverageLevel(f), 1);  // no humans
  const EntityRef a = AddPlayer(100), b = AddPlayer(100), bot = AddPlayer(100);
  P(a).BotData.IsBot = P(b).BotData.IsBot = false;
  P(a).PilotLevel = 3;
  P(b).PilotLevel = 4;
  P(a).RobotLevel = P(b).RobotLevel = 0;
  P(bot).PilotLevel = P(bot).RobotLevel = 15;
  EXPECT_EQ(Utilities::GetPlayerPilotAverageLevel(f), 3);
  EXPECT_EQ(Utilities::GetPlayerRobotAverageLevel(f), 1);  // an average of 0 gives 1
}

TEST_F(UtilitiesTest, RemainingCountsTakeTheLivingCulledOrNot) {
  const EntityRef a = AddPlayer(100), npc = AddNpc(100);
  AddPlayer(100);
  AddCharacter(100);  // neither player nor NPC
  const EntityRef car = f.Create();
  f.Add<Sim::Character>(car).Type = Sim::CharacterType::Object;
  f.SetCullable(npc, true);
  f.SetCulled(npc, true);
  EXPECT_EQ(Utilities::GetRemainCharacterCount(f), 3);
  EXPECT_EQ(Utilities::GetRemainPlayerCount(f), 2);
  C(a).IsDead = true;
  EXPECT_EQ(Utilities::GetRemainCharacterCount(f), 2);
  EXPECT_EQ(Utilities::GetRemainPlayerCount(f), 1);
}

TEST_F(UtilitiesTest, SafetyPositionWalksTowardTheOrigin) {
  EXPECT_EQ(Utilities::GetSafetyPosition(f, V(12, 0)), V(12, 0));
  Block(V(12, 0.5), simkit::PhysicsLayers::Blocker);
  Block(V(7.5, 0), simkit::PhysicsLayers::HighObstacle);
  Block(V(2, -1.4), simkit::PhysicsLayers::Blocker);
  Block(V(5, 0), simkit::PhysicsLayers::Character);  // characters do not block a spawn
  EXPECT_EQ(Utilities::GetSafetyPosition(f, V(12, 0)), V(0, 0));
  EXPECT_EQ(Utilities::GetSafetyPosition(f, V(5, 0)), V(5, 0));
  // The walk ends at the origin even when it is blocked too.
  Block(V(0, 0), simkit::PhysicsLayers::Blocker);
  EXPECT_EQ(Utilities::GetSafetyPosition(f, V(12, 0)), V(0, 0));
  EXPECT_EQ(Utilities::GetSafetyPosition(f, V(0.5, 0)), V(0, 0));
}

TEST_F(UtilitiesTest, Directions) {
  EXPECT_EQ(Utilities::GetUp(FP{}), V(0, 1));
  for (double a : {0.0, 0.5, 2.0, -2.5, 3.1}) {
    SCOPED_TRACE(a);
    const FPVector2 up = Utilities::GetUp(F(a));
    EXPECT_NEAR(up.X.AsDouble(), -std::sin(a), 1e-4);
    EXPECT_NEAR(up.Y.AsDouble(), std::cos(a), 1e-4);
    const FPVector2 right = Utilities::GetRight(F(a)), left = Utilities::GetLeft(F(a));
    EXPECT_NEAR(right.X.AsDouble(), up.Y.AsDouble(), 1e-4);  // up turned a quarter clockwise
    EXPECT_NEAR(right.Y.AsDouble(), -up.X.AsDouble(), 1e-4);
    EXPECT_NEAR(left.X.AsDouble(), -right.X.AsDouble(), 1e-4);
    EXPECT_NEAR(Utilities::GetAngle(up * FP::FromInt(7)).AsDouble(), a, 1e-4);
  }
}

TEST_F(UtilitiesTest, SkillEventSpecsKeepTheListsLength) {
  const int32_t ids[] = {10101, 0, -3, 20301};
  const auto specs = Utilities::GetSkillEventSpecs(f, ids);
  ASSERT_EQ(specs.size(), 4u);
  ASSERT_NE(specs[0], nullptr);
  EXPECT_EQ(specs[0]->Path, "Resources/DB/Tables/SkillEvent10101");
  EXPECT_EQ(specs[1], nullptr);
  EXPECT_EQ(specs[2], nullptr);
  ASSERT_NE(specs[3], nullptr);
  EXPECT_TRUE(Utilities::GetSkillEventSpecs(f, {}).empty());
}
