/*
 * Lays sub-objects in a running match and checks when they go off, whom they hurt and which
 * effects they report. Each test puts an owner and other characters at chosen distances, lays one
 * object, then runs whole ticks through the fixture's Step. Step appends to the effects and
 * damaged lists and never clears them, so a size check counts everything since the test began.
 */
#include "simulation/systems/SubObjectSystem.h"

#include <gtest/gtest.h>

#include "platform/simkit/FrameContext.h"
#include "simulation/model/SubObject.h"
#include "tests/simulation/systems/ShotsFixture.h"

using namespace ShotsTest;
using Sim::EffectType;

namespace {

class SubObjectSystemTest : public ShotsFixture {
 protected:
  // A tutorial match runs no sub-objects of its own; a Solo one does once it plays.
  SubObjectSystemTest() { simkit::SystemEnable<Sim::SubObjectSystem>(f); }
  EntityRef Lay(EntityRef owner, Sim::SubObjectType type, FPVector2 at, int32_t damage) {
    // The span views this one local action, so it is valid only until Lay returns.
    const Sim::SkillAction attack = Attack(damage);
    return Sim::Characters::CreateSubObject(f, owner, std::span<const Sim::SkillAction>(&attack, 1), type, at);
  }
  // Ticks until `seconds` have run out at the match's tick.
  int TicksFor(FP seconds) {
    int n = 0;
    // Subtracts tick by tick instead of dividing, so the rounding of the fixed-point tick adds up
    // as in a countdown. With a raw tick of 1092 (1/60 cut down), 10 seconds is 655360 raw: 600
    // ticks leave 160, so the result is 601.
    for (FP left = seconds; left > FP{}; left -= Dt()) ++n;
    return n;
  }
};

}  // namespace

TEST_F(SubObjectSystemTest, AMineIsSetOffByAnotherCharacterButNotByItsOwner) {
  const EntityRef owner = AddPlayer(100, V(0, 0));
  const EntityRef bystander = AddCharacter(100, V(0, 3));  // within 3.6
  const EntityRef outside = AddCharacter(100, V(0, 5));
  const EntityRef stepper = AddCharacter(100, V(10, 0));
  const EntityRef mine = Lay(owner, Sim::SubObjectType::BomberSkill, V(0, 0), 30);
  Step(30);  // the owner stands on it
  ASSERT_TRUE(f.Exists(mine));
  // Moved by writing the transform, so the contact has to come out of the physics of the next two
  // ticks.
  f.Get<simkit::Transform2D>(stepper).Position = V(1, 0);
  Step(2);
  EXPECT_FALSE(f.Exists(mine));
  EXPECT_EQ(HP(owner), 100);
  EXPECT_EQ(HP(stepper), 70);
  EXPECT_EQ(HP(bystander), 70);
  EXPECT_EQ(HP(outside), 100);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].Type, EffectType::BomberSkillExplosion);
  // The effect names the character that set the mine off, but its position is the mine's; the
  // damage below is still credited to the owner.
  EXPECT_EQ(effects[0].Entity, stepper);
  EXPECT_EQ(effects[0].Position, V(0, 0));
  for (const Damage& d : damaged) EXPECT_EQ(d.Source, owner);
}

TEST_F(SubObjectSystemTest, AMineLeftAloneExplodesForItsOwnerAfterTenSeconds) {
  const EntityRef owner = AddPlayer(100, V(0, 0));
  const EntityRef bystander = AddCharacter(100, V(20, 3));
  const EntityRef mine = Lay(owner, Sim::SubObjectType::BomberSkill, V(20, 0), 30);
  const int ticks = TicksFor(FP::FromInt(10));
  // Stops one tick short, so the pair of checks pins the explosion to an exact tick.
  Step(ticks - 1);
  ASSERT_TRUE(f.Exists(mine));
  EXPECT_TRUE(effects.empty());
  Step();
  EXPECT_FALSE(f.Exists(mine));
  EXPECT_EQ(HP(bystander), 70);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].Entity, owner);
}

TEST_F(SubObjectSystemTest, AReviveBombExplodesAfterFourSecondsOnly) {
  const EntityRef owner = AddPlayer(100, V(0, 0));
  const EntityRef onTop = AddCharacter(100, V(0.5, 0));
  const EntityRef near = AddCharacter(100, V(0, 9));  // within 9.6
  const EntityRef far = AddCharacter(100, V(0, 11));
  const EntityRef bomb = Lay(owner, Sim::SubObjectType::BomberPassive, V(0, 0), 40);
  const int ticks = TicksFor(FP::FromInt(4));
  Step(ticks - 1);
  ASSERT_TRUE(f.Exists(bomb));  // touching does not set it off
  EXPECT_EQ(HP(onTop), 100);
  Step();
  EXPECT_FALSE(f.Exists(bomb));
  EXPECT_EQ(HP(owner), 100);
  EXPECT_EQ(HP(onTop), 60);
  EXPECT_EQ(HP(near), 60);
  EXPECT_EQ(HP(far), 100);
  EXPECT_TRUE(effects.empty());  // a revive bomb shows no mine explosion
}
