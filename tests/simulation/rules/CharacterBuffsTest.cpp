#include <gtest/gtest.h>

#include "simulation/rules/CharacterRules.h"
#include "simulation/specs/SkillSpec.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::CharacterBuffType;
using Sim::FireState;
namespace Characters = Sim::Characters;
using T = Sim::CharacterBuffType;

namespace {

class CharacterBuffsTest : public RulesFixture {};

}  // namespace

TEST_F(CharacterBuffsTest, AddStacksRemovesAndDropsWhenFull) {
  const EntityRef a = AddPlayer(100), b = AddPlayer(100), npc = AddNpc(100);
  EXPECT_TRUE(Characters::AddBuff(f, npc, T::MoveSpeed, a, simkit::NullableFP::Of(F(2)), F(0.1)));
  EXPECT_TRUE(Characters::AddBuff(f, npc, T::MoveSpeed, b, {}, F(0.2)));
  EXPECT_TRUE(Characters::AddBuff(f, npc, T::MoveSpeed, a, {}, F(0.3)));
  EXPECT_TRUE(Characters::AddBuff(f, npc, T::Stun, b, {}, FP{}));
  // Entries of one kind stack as separate entries; lookups find the most recent.
  EXPECT_EQ(Buffs(npc).Count(), 4);
  Sim::CharacterBuff* found = nullptr;
  ASSERT_TRUE(Characters::TryGetBuff(f, C(npc), T::MoveSpeed, found));
  EXPECT_EQ(found->Value, F(0.3));
  ASSERT_TRUE(Characters::TryGetBuff(f, C(npc), T::MoveSpeed, b, found));
  EXPECT_EQ(found->Value, F(0.2));
  EXPECT_EQ(found->SubEntity, EntityRef::None());
  EXPECT_EQ(found->SubTime, FP{});
  found->SubTime = F(1);  // the pointer writes into the list
  EXPECT_EQ(Buffs(npc)[1].SubTime, F(1));
  EXPECT_FALSE(Characters::TryGetBuff(f, C(npc), T::Petrification, found));
  EXPECT_EQ(found, nullptr);

  // An NPC's list holds 4: a fifth is dropped silently.
  EXPECT_FALSE(Characters::AddBuff(f, npc, T::BonusDamage, a, {}, F(1)));
  EXPECT_FALSE(Characters::IsBuffExists(f, C(npc), T::BonusDamage));

  Characters::RemoveBuff(f, npc, T::MoveSpeed, a);
  ASSERT_EQ(Buffs(npc).Count(), 2);
  EXPECT_EQ(Buffs(npc)[0].Source, b);
  EXPECT_EQ(Buffs(npc)[1].Type, T::Stun);
  Characters::RemoveBuff(f, npc, T::MoveSpeed);
  EXPECT_EQ(Buffs(npc).Count(), 1);

  // Without a list (a cargo container) nothing is found and nothing is added.
  const EntityRef crate = f.Create();
  f.Add<Sim::Character>(crate).Type = Sim::CharacterType::Object;
  EXPECT_FALSE(Characters::AddBuff(f, crate, T::Stun, a, {}, FP{}));
  EXPECT_FALSE(Characters::IsBuffExists(f, C(crate), T::Stun));
  Characters::RemoveBuff(f, crate, T::Stun);
  EXPECT_TRUE(Characters::IsMoveable(f, C(crate)));
  EXPECT_TRUE(Characters::IsStunable(f, C(crate)));
}

TEST_F(CharacterBuffsTest, AStunInterruptsTheSkillUnlessInvincible) {
  const EntityRef sniper = AddPlayer(100);
  Buff(sniper, T::SniperSpecial, 0.3);
  Buff(sniper, T::SpeedsterSpecial);
  Buff(sniper, T::MoveSpeed, 0.1);
  P(sniper).FireState = FireState::RobotSkill;
  Buff(sniper, T::Petrification);
  EXPECT_EQ(P(sniper).FireState, FireState::None);
  ASSERT_EQ(Buffs(sniper).Count(), 2);
  EXPECT_EQ(Buffs(sniper)[0].Type, T::MoveSpeed);

  const EntityRef guarded = AddPlayer(100);
  Buff(guarded, T::Invincible);
  Buff(guarded, T::SniperSpecial, 0.3);
  P(guarded).FireState = FireState::RobotAttack;
  Buff(guarded, T::Stun);
  EXPECT_EQ(P(guarded).FireState, FireState::RobotAttack);
  EXPECT_TRUE(Characters::IsBuffExists(f, C(guarded), T::SniperSpecial));
  EXPECT_TRUE(Characters::IsStunned(f, C(guarded)));
  EXPECT_FALSE(Characters::IsStunable(f, C(guarded)));

  // A buff added while already stunned interrupts again.
  const EntityRef later = AddPlayer(100);
  Buff(later, T::Stun);
  P(later).FireState = FireState::PilotSkill;
  Buff(later, T::MoveSpeed, 0.1);
  EXPECT_EQ(P(later).FireState, FireState::None);
}

TEST_F(CharacterBuffsTest, StateQueries) {
  struct Case {
    std::vector<T> Buffs;
    bool Stunned, Moveable, Castable, Collidable;
  };
  const Case cases[] = {
      {{}, false, true, true, true},
      {{T::Stun}, true, false, false, true},
      {{T::Petrification}, true, false, false, true},
      {{T::HoldPosition}, false, false, true, true},
      {{T::Disappear}, false, false, false, false},
      {{T::Fascination}, false, false, false, true},
      {{T::SniperSpecial}, false, false, true, true},
      {{T::SuccubusSpecial}, false, true, false, true},
      {{T::Invincible, T::MoveSpeed, T::IgnoreTrain}, false, true, true, true},
  };
  Sim::SkillSpec dry;
  dry.UnderwaterAct = false;
  for (const Case& c : cases) {
    const EntityRef e = AddPlayer(100);
    for (T type : c.Buffs) Buff(e, type);
    SCOPED_TRACE(c.Buffs.empty() ? 0 : static_cast<int>(c.Buffs[0]));
    EXPECT_EQ(Characters::IsStunned(f, C(e)), c.Stunned);
    EXPECT_EQ(Characters::IsMoveable(f, C(e)), c.Moveable);
    EXPECT_EQ(Characters::IsSkillCastable(f, C(e), &dry, FireState::RobotAttack), c.Castable);
    EXPECT_EQ(Characters::IsCollidable(f, C(e)), c.Collidable);
  }

  // Water: a skill not usable underwater cannot be cast, except the scope toggle of a Sniper.
  const EntityRef sniper = AddPlayer(100);
  C(sniper).InWater = true;
  EXPECT_FALSE(Characters::IsSkillCastable(f, C(sniper), &dry, FireState::RobotSkill));
  EXPECT_TRUE(Characters::IsSkillCastable(f, C(sniper), nullptr, FireState::RobotSkill));
  Buff(sniper, T::SniperSpecial, 0.3);
  Buff(sniper, T::Stun);  // a stun clears the scope
  EXPECT_FALSE(Characters::IsBuffExists(f, C(sniper), T::SniperSpecial));
  Characters::RemoveBuff(f, sniper, T::Stun);
  Buff(sniper, T::SniperSpecial, 0.3);
  EXPECT_TRUE(Characters::IsSkillCastable(f, C(sniper), &dry, FireState::RobotSkill));
  EXPECT_FALSE(Characters::IsSkillCastable(f, C(sniper), &dry, FireState::RobotAttack));
}

TEST_F(CharacterBuffsTest, CooldownLock) {
  const EntityRef e = AddPlayer(100);
  EXPECT_FALSE(Characters::IsLockCooldown(f, C(e), FireState::RobotSkill));
  Buff(e, T::SpeedsterSpecial);
  EXPECT_TRUE(Characters::IsLockCooldown(f, C(e), FireState::RobotSkill));
  EXPECT_FALSE(Characters::IsLockCooldown(f, C(e), FireState::RobotAttack));
  const EntityRef speedster = AddPlayer(100);
  P(speedster).RobotType = Sim::RobotType::Speedster;
  P(speedster).FireState = FireState::RobotSkill;
  EXPECT_TRUE(Characters::IsLockCooldown(f, C(speedster), FireState::RobotSkill));
  P(speedster).FireState = FireState::RobotAttack;
  EXPECT_FALSE(Characters::IsLockCooldown(f, C(speedster), FireState::RobotSkill));
}

TEST_F(CharacterBuffsTest, SpeedAndBonusHitPointMultipliers) {
  struct Case {
    const char* Name;
    std::vector<std::pair<T, double>> Buffs;
    bool InWater;
    double Want;
  };
  const Case cases[] = {
      {"none", {}, false, 1.0},
      {"crown", {{T::PowerCrown, 0}}, false, 1.5},
      {"two speed buffs", {{T::MoveSpeed, 0.25}, {T::MoveSpeed, 0.25}}, false, 1.5},
      {"water", {}, true, 0.8},
      {"marine in water", {{T::MarinePassive, 0.25}}, true, 1.25},
      {"marine on land", {{T::MarinePassive, 0.25}}, false, 1.0},
      {"speedster special with its passive", {{T::SpeedsterPassive1, 0.25}, {T::SpeedsterSpecial, 0}}, false, 1.25},
      {"speedster special alone", {{T::SpeedsterSpecial, 0}}, false, 1.0},
      {"slowed below zero", {{T::MoveSpeed, -1.5}}, true, -0.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const EntityRef e = AddPlayer(100);
    C(e).InWater = c.InWater;
    for (auto [type, value] : c.Buffs) Buff(e, type, value);
    EXPECT_NEAR(Characters::GetMoveSpeedMultiplier(f, C(e)).AsDouble(), c.Want, 0.001);
  }
  const EntityRef e = AddPlayer(100);
  EXPECT_EQ(Characters::GetBonusHPMultiplier(f, C(e)), FP::FromInt(1));
  Buff(e, T::BonusHP, 0.25);
  Buff(e, T::MoveSpeed, 0.5);
  Buff(e, T::BonusHP, 0.5);
  EXPECT_EQ(Characters::GetBonusHPMultiplier(f, C(e)), F(1.75));
}

TEST_F(CharacterBuffsTest, Visibility) {
  const EntityRef seer = AddPlayer(100, V(0, 0));
  const EntityRef near = AddPlayer(100, V(10.7, 0));
  const EntityRef far = AddPlayer(100, V(10.9, 0));
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), nullptr));
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(seer)));
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(far)));

  // Bushes: seen from the same bush within 9 x 1.2 units only.
  C(near).BushIndex = C(far).BushIndex = 3;
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(near)));
  C(seer).BushIndex = 3;
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(near)));
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(far)));
  C(far).ForceVisibleTime = F(0.1);  // it fired a shot
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(far)));
  C(seer).BushIndex = 2;
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(near)));
  // Bush 1 is a bush too; a bush mate measured at exactly 9 x 1.2 (raw 707787) is still seen.
  int64_t atRadius = 0;
  for (int64_t x = 707787 - 1024; x < 707787 + 1024 && atRadius == 0; ++x)
    if (FPVector2{FP::FromRaw(x), FP{}}.Magnitude().RawValue == 707787) atRadius = x;
  ASSERT_NE(atRadius, 0);
  const EntityRef edge = AddPlayer(100, {FP::FromRaw(atRadius), FP{}});
  C(edge).BushIndex = C(seer).BushIndex = 1;
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(edge)));
  C(seer).BushIndex = 0;
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(edge)));

  // Buildings: seen from inside the same building only.
  C(seer).BushIndex = C(near).BushIndex = 0;
  C(near).BuildingIndex = 1;
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(near)));
  C(seer).BuildingIndex = 1;
  EXPECT_TRUE(Characters::IsVisible(f, C(seer), &C(near)));
  C(near).IsDead = true;
  EXPECT_FALSE(Characters::IsVisible(f, C(seer), &C(near)));
}
