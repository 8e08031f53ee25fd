#include <gtest/gtest.h>

#include <string>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/EntityPrototype.h"
#include "platform/simkit/SimulationError.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SubObject.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/SimLog.h"
#include "simulation/rules/Utilities.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillEventSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "tests/simulation/rules/RulesFixture.h"

using namespace RulesTest;
using Sim::FireState;
using Sim::SkillAction;
using Sim::SkillEventType;
using simkit::NullableFP;
namespace Characters = Sim::Characters;
using T = Sim::CharacterBuffType;

namespace {

class CharacterSkillsTest : public RulesFixture {};

SkillAction Action(SkillEventType type, double value, double rawValue = -1, NullableFP duration = NullableFP::Empty()) {
  SkillAction a{};
  a.EventType = type;
  a.Value = F(value);
  a.RawValue = F(rawValue < 0 ? value : rawValue);
  a.BuffDuration = duration;
  return a;
}

// Columns Attack (10 per level), Heal (1 per level), None, Stun (2 s), MoveSpeed (endless, -1).
Sim::SkillEventSpec LevelledSpec() {
  Sim::SkillEventSpec spec;
  spec.Path = "Resources/DB/Tables/SkillEvent1";
  spec.TypeID = {SkillEventType::Attack, SkillEventType::Heal, SkillEventType::None, SkillEventType::Stun,
                 SkillEventType::MoveSpeed};
  for (int level = 1; level <= Sim::SkillEventSpec::MaxLevel; ++level)
    spec.ValueLevels[level - 1] = {FP::FromInt(10 * level), FP::FromInt(level), FP{}, FP{}, F(0.5)};
  spec.BuffDuration = {FP{}, FP{}, FP{}, FP::FromInt(2), FP::FromInt(-1)};
  return spec;
}

}  // namespace

TEST_F(CharacterSkillsTest, ActionsAtTheUsersLevel) {
  const Sim::SkillEventSpec spec = LevelledSpec();
  struct Case {
    int16_t RobotLevel, PilotLevel;
    FireState State;
    int32_t WantLevel;
  };
  for (Case c : {Case{1, 9, FireState::RobotAttack, 1}, Case{15, 9, FireState::RobotSkill, 15},
                 Case{20, 9, FireState::RobotPassive, 15}, Case{1, 12, FireState::PilotSkill, 12},
                 Case{1, 30, FireState::PilotPassive, 15}, Case{7, 7, FireState::None, 1}}) {
    SCOPED_TRACE(c.WantLevel);
    const EntityRef e = AddPlayer(100);
    P(e).RobotLevel = c.RobotLevel;
    P(e).PilotLevel = c.PilotLevel;
    P(e).FireStateAngle = F(0.75);
    const Sim::SkillActionArray actions = Characters::GetSkillActions(f, C(e), c.State, spec);
    ASSERT_EQ(actions.Count(), 4);  // the None column is skipped
    EXPECT_EQ(actions[0].EventType, SkillEventType::Attack);
    EXPECT_EQ(actions[0].Value, FP::FromInt(10 * c.WantLevel));
    EXPECT_EQ(actions[0].RawValue, FP::FromInt(10));
    EXPECT_EQ(actions[1].Value, FP::FromInt(c.WantLevel));
    EXPECT_EQ(actions[2].EventType, SkillEventType::Stun);
    EXPECT_EQ(actions[2].BuffDuration, NullableFP::Of(FP::FromInt(2)));
    EXPECT_EQ(actions[1].BuffDuration, NullableFP::Empty());
    EXPECT_EQ(actions[3].BuffDuration, NullableFP::Empty());
    for (const SkillAction& a : actions.Span()) EXPECT_EQ(a.CastAngle, F(0.75));
  }

  // Attacks are amplified on both amounts, at the moment they are built; characters without a
  // player use level 1 and their rotation.
  const EntityRef npc = AddNpc(100);
  C(npc).RobotPowerLevel = 3;
  f.Get<simkit::Transform2D>(npc).Rotation = F(-1);
  const Sim::SkillActionArray actions = Characters::GetSkillActions(f, C(npc), FireState::RobotAttack, spec);
  EXPECT_EQ(actions[0].Value, FP::FromInt(15));
  EXPECT_EQ(actions[0].RawValue, FP::FromInt(15));
  EXPECT_EQ(actions[1].Value, FP::FromInt(1));  // heals are not amplified
  EXPECT_EQ(actions[0].CastAngle, F(-1));

  Sim::SkillEventSpec broken = spec;
  broken.ValueLevels[0].pop_back();
  EXPECT_THROW(Characters::GetSkillActions(f, C(npc), FireState::RobotAttack, broken), simkit::SimulationError);
}

TEST_F(CharacterSkillsTest, ProcessingAppliesEachKindInOrder) {
  std::vector<std::string> warnings;
  auto previous = Sim::SimLog::SetWarningSink([&](std::string_view m) { warnings.emplace_back(m); });
  const EntityRef caster = AddPlayer(1000);
  C(caster).HP = 400;
  const EntityRef target = AddPlayer(1000);
  const EntityRef npc = AddNpc(1000);
  const SkillAction actions[] = {
      Action(SkillEventType::Attack, 100.5, 10),
      Action(SkillEventType::Lay, 1),
      Action(SkillEventType::SourcePercentHeal, 0.25),
      Action(SkillEventType::ReduceDamage, 0.5, 0.1, NullableFP::Of(FP::FromInt(3))),
      Action(SkillEventType::Fascination, 1),
      Action(SkillEventType::Heal, 50),
      Action(SkillEventType::None, 999),
  };
  Characters::ProcessSkillActions(f, target, caster, actions);
  EXPECT_EQ(C(target).HP, 949);  // 1000 - 101 (100.5 rounded up) + 50
  EXPECT_EQ(C(caster).HP, 650);  // the caster heals itself by a quarter of its MaxHP
  Sim::CharacterBuff* buff = nullptr;
  ASSERT_TRUE(Characters::TryGetBuff(f, C(target), T::ReduceDamage, caster, buff));
  EXPECT_EQ(buff->Value, F(0.5));
  EXPECT_EQ(buff->Time, NullableFP::Of(FP::FromInt(3)));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Unknown type: Lay", "Unknown type: Fascination"}));
  EXPECT_FALSE(Characters::IsBuffExists(f, C(target), T::Fascination));

  // NPCs take the level-1 amounts.
  Characters::ProcessSkillActions(f, npc, caster, actions);
  EXPECT_EQ(C(npc).HP, 1000);  // 1000 - 10 + 50, capped
  ASSERT_TRUE(Characters::TryGetBuff(f, C(npc), T::ReduceDamage, buff));
  EXPECT_EQ(buff->Value, F(0.1));

  // A dead source heals nobody.
  const EntityRef ghost = AddPlayer(1000);
  C(ghost).HP = 10;
  C(ghost).IsDead = true;
  const SkillAction drain[] = {Action(SkillEventType::SourcePercentHeal, 0.5)};
  Characters::ProcessSkillActions(f, target, ghost, drain);
  EXPECT_EQ(C(ghost).HP, 10);
  Sim::SimLog::SetWarningSink(previous);
}

TEST_F(CharacterSkillsTest, VanishedAndDeadTargetsAreLeftAlone) {
  const EntityRef caster = AddPlayer(1000);
  const EntityRef vanished = AddPlayer(1000);
  Buff(vanished, T::Disappear);
  const SkillAction hit[] = {Action(SkillEventType::Attack, 100), Action(SkillEventType::Stun, 0)};
  Characters::ProcessSkillActions(f, vanished, caster, hit);
  EXPECT_EQ(C(vanished).HP, 1000);
  EXPECT_FALSE(Characters::IsStunned(f, C(vanished)));

  // An attack that kills leaves nothing for the actions after it: no healing of the dead.
  const EntityRef victim = AddPlayer(100);
  const SkillAction lethal[] = {Action(SkillEventType::Attack, 100), Action(SkillEventType::Heal, 500),
                                Action(SkillEventType::Knockback, 5)};
  ClearEvents();
  Characters::ProcessSkillActions(f, victim, caster, lethal);
  EXPECT_TRUE(C(victim).IsDead);
  EXPECT_EQ(C(victim).HP, 0);
  EXPECT_TRUE(Raised<Sim::EventCharacterHealed>().empty());
  EXPECT_EQ(C(victim).KnockbackPower, FPVector2{});
}

TEST_F(CharacterSkillsTest, WerewolfStacksAndSuccubusMarks) {
  const EntityRef wolf = AddPlayer(1000);
  const SkillAction slash[] = {Action(SkillEventType::WerewolfSpecial, 0.1, -1, NullableFP::Of(FP::FromInt(6)))};
  for (int hit = 0; hit < 7; ++hit) Characters::ProcessSkillActions(f, AddNpc(1000), wolf, slash);
  ASSERT_EQ(Buffs(wolf).Count(), 1);  // on the author, stacked up to 4
  EXPECT_EQ(Buffs(wolf)[0].Type, T::WerewolfSpecial);
  EXPECT_EQ(Buffs(wolf)[0].SubTime, FP::FromInt(4));
  EXPECT_EQ(Buffs(wolf)[0].Value, F(0.1));
  EXPECT_EQ(Buffs(wolf)[0].Time, NullableFP::Of(FP::FromInt(6)));

  const EntityRef succubus = AddPlayer(1000);
  const EntityRef marked = AddPlayer(1000);
  const SkillAction kiss[] = {Action(SkillEventType::SuccubusSpecial, 0, -1, NullableFP::Of(FP::FromInt(3)))};
  ClearEvents();
  Characters::ProcessSkillActions(f, marked, succubus, kiss);
  EXPECT_TRUE(Characters::IsBuffExists(f, C(marked), T::SuccubusSpecial));
  EXPECT_FALSE(Characters::IsSkillCastable(f, C(marked), nullptr, FireState::RobotAttack));
  ASSERT_EQ(Raised<Sim::EventEffectEvent>().size(), 1u);
  EXPECT_EQ(Raised<Sim::EventEffectEvent>()[0]->EffectType, Sim::EffectType::SuccubusBuff);
  EXPECT_EQ(Raised<Sim::EventEffectEvent>()[0]->Time, FP::FromInt(3));
}

TEST_F(CharacterSkillsTest, AComponentsActionsAreCopiedBeforeTheyAct) {
  // The mine's store moves when the revive below puts its bomb in a lower entity slot: the
  // actions must already be copied by then.
  const EntityRef low = f.Create();
  const EntityRef bomber = AddPlayer(1000);
  C(bomber).HP = 10;
  Buff(bomber, T::BomberPassive, 300);
  const EntityRef mine = f.Create();
  Sim::SubObject& s = f.Add<Sim::SubObject>(mine);
  s.Actions()[0] = Action(SkillEventType::Attack, 50);
  s.Actions()[1] = Action(SkillEventType::Stun, 0, -1, NullableFP::Of(FP::FromInt(1)));
  f.Destroy(low);
  f.EndOfTick();
  Characters::ProcessSkillActions(f, bomber, EntityRef::None(), f.Get<Sim::SubObject>(mine).Actions());
  EXPECT_EQ(C(bomber).HP, 250);
  EXPECT_TRUE(Characters::IsStunned(f, C(bomber)));
}

TEST_F(CharacterSkillsTest, SubObjects) {
  const EntityRef owner = AddPlayer(1000);
  const SkillAction bang[] = {Action(SkillEventType::Attack, 80)};
  const EntityRef mine = Characters::CreateSubObject(f, owner, bang, Sim::SubObjectType::BomberSkill, V(1, 2));
  ASSERT_TRUE(f.Has<Sim::SubObject>(mine));
  const Sim::SubObject& s = f.Get<Sim::SubObject>(mine);
  EXPECT_EQ(s.Type, Sim::SubObjectType::BomberSkill);
  EXPECT_EQ(s.EntityRef, owner);
  EXPECT_EQ(s.LifeTime, FP::FromInt(10));
  EXPECT_EQ(s.Actions()[0].Value, F(80));
  EXPECT_EQ(f.Get<simkit::Transform2D>(mine).Position, V(1, 2));
  EXPECT_TRUE(f.IsCullable(mine));
  EXPECT_TRUE(Characters::CreateSubObject(f, owner, bang, Sim::SubObjectType::None, V(1, 2)).IsNone());
}

TEST_F(CharacterSkillsTest, AutoAimPicksTheNearestSeenCharacter) {
  const EntityRef me = AddPlayer(1000, V(0, 0));
  FP angle = F(9), distance = F(9);
  EXPECT_FALSE(Characters::TryGetAutoAimData(f, C(me), angle, distance));
  EXPECT_EQ(angle, FP{});
  EXPECT_EQ(distance, FP{});

  const EntityRef right = AddNpc(1000, V(5, 0));
  ASSERT_TRUE(Characters::TryGetAutoAimData(f, C(me), angle, distance));
  EXPECT_EQ(distance, FP::FromInt(5));
  EXPECT_NEAR(Sim::Utilities::GetUp(angle).X.AsDouble(), 1, 0.0001);  // up turned toward +X
  EXPECT_NEAR(angle.AsDouble(), -1.5708, 0.0001);

  // Equal distances: the later one in entity order wins; nearer ones win over both.
  const EntityRef above = AddNpc(1000, V(0, 5));
  ASSERT_TRUE(Characters::TryGetAutoAimData(f, C(me), angle, distance));
  EXPECT_EQ(angle, FP{});
  (void)right;
  (void)above;

  // Ignored: beyond 16, vanished, in a bush out of sight, dead; a cargo container counts.
  const EntityRef far = AddNpc(1000, V(-16.01, 0));
  const EntityRef vanished = AddPlayer(1000, V(-1, 0));
  Buff(vanished, T::Disappear);
  const EntityRef hidden = AddPlayer(1000, V(-2, 0));
  C(hidden).BushIndex = 4;
  const EntityRef dead = AddPlayer(1000, V(-3, 0));
  C(dead).IsDead = true;
  (void)far;
  ASSERT_TRUE(Characters::TryGetAutoAimData(f, C(me), angle, distance));
  EXPECT_EQ(distance, FP::FromInt(5));
  const EntityRef crate = f.Create();
  Sim::Character& cargo = f.Add<Sim::Character>(crate);
  cargo.Type = Sim::CharacterType::Object;
  cargo.EntityRef = crate;
  f.Add<simkit::Transform2D>(crate, simkit::Transform2D{V(0, -4), FP{}});
  ASSERT_TRUE(Characters::TryGetAutoAimData(f, C(me), angle, distance));
  EXPECT_EQ(distance, FP::FromInt(4));
}

// ---- shots, with specs of known values

namespace {

class TriggerColliderPrototype final : public simkit::ComponentPrototypeOf<simkit::PhysicsCollider2D> {
 public:
  std::string_view ComponentName() const override { return "PhysicsCollider2D"; }
  void Materialize(simkit::Frame&, simkit::PhysicsCollider2D& c, const simkit::PrototypeMaterializationContext&) const override {
    c.Layer = simkit::PhysicsLayers::Projectile;
    c.IsTrigger = true;
    c.Shape = simkit::Shape2D::MakeCircle(F(0.1));
  }
  void SetEntityRefs(simkit::Frame&, simkit::EntityRef, const simkit::MapEntityLookup&) const override {}
  void Dispatch(simkit::ComponentPrototypeVisitorBase&) const override {}
};

std::shared_ptr<const simkit::AssetDB> ShotAssets() {
  simkit::AssetDB::Builder builder;
  for (const char* name : {"Projectile", "CurveProjectile", "SubObject"}) {
    auto prototype = std::make_shared<simkit::EntityPrototype>();
    prototype->Path = Sim::SpecPaths::EntityPrototype(name);
    prototype->Components =
        RealContent()->FindAsset<simkit::EntityPrototype>(Sim::SpecPaths::EntityPrototype(name))->Components;
    if (std::string(name) == "Projectile") prototype->Components.push_back(std::make_shared<TriggerColliderPrototype>());
    builder.Add(prototype, "test");
  }
  auto shot = [&](int id, Sim::ProjectileType type) {
    auto spec = std::make_shared<Sim::ProjectileSpec>();
    spec->Path = Sim::SpecPaths::Projectile(id);
    spec->Type = type;
    spec->LifeTime = FP::FromInt(1);
    spec->Speed = FP::FromInt(10);
    spec->Size = F(0.75);
    builder.Add(spec, "test");
  };
  shot(1, Sim::ProjectileType::Straight);
  shot(2, Sim::ProjectileType::CurveBySpeed);
  shot(3, Sim::ProjectileType::CurveByLifeTime);
  return builder.Build();
}

class ShotTest : public ::testing::Test {
 protected:
  ShotTest() : match_(ConfigFor(Sim::GameMode::Tutorial), ShotAssets()), f(match_.CurrentFrame()) {
    shooter = f.Create();
    Sim::Character& c = f.Add<Sim::Character>(shooter);
    c.EntityRef = shooter;
    f.Add<simkit::Transform2D>(shooter, simkit::Transform2D{V(2, 3), FP{}});
  }
  Sim::SkillSpec Skill(int projectile) {
    Sim::SkillSpec s;
    s.Projectile = projectile;
    return s;
  }
  // Where a lobbed shot is when its flight time is over.
  FPVector2 Landing(EntityRef shot) {
    const Sim::CurveProjectile& p = f.Get<Sim::CurveProjectile>(shot);
    return f.Get<simkit::Transform2D>(shot).Position + p.Velocity * p.LifeTime;
  }

  Sim::HeadlessMatch match_;
  Sim::Frame& f;
  EntityRef shooter;
  const SkillAction hit[2] = {Action(SkillEventType::Attack, 30), Action(SkillEventType::Stun, 0)};
};

}  // namespace

TEST_F(ShotTest, AStraightShotStartsAheadAndLivesLessByTheOffset) {
  const EntityRef shot = Characters::CreateProjectile(f, shooter, Skill(1), hit, simkit::FPConst::PiHalf, {}, F(1.3));
  const Sim::Projectile& p = f.Get<Sim::Projectile>(shot);
  EXPECT_EQ(p.Source, shooter);
  EXPECT_EQ(p.ProjectileSpec.Id, *simkit::AssetIdOfPath("Resources/DB/Tables/Projectile1"));
  EXPECT_NEAR(p.Time.AsDouble(), 0.87, 0.0001);  // 1 - 1.3 / 10
  EXPECT_NEAR(p.Velocity.X.AsDouble(), -12, 0.001);  // 10 x 1.2 toward -X
  EXPECT_EQ(p.Actions()[1].EventType, SkillEventType::Stun);
  EXPECT_EQ(p.Actions()[2].EventType, SkillEventType::None);
  const auto& t = f.Get<simkit::Transform2D>(shot);
  EXPECT_NEAR(t.Position.X.AsDouble(), 0.7, 0.001);
  EXPECT_NEAR(t.Position.Y.AsDouble(), 3, 0.001);
  EXPECT_EQ(t.Rotation, simkit::FPConst::PiHalf);
  const auto& collider = f.Get<simkit::PhysicsCollider2D>(shot);
  EXPECT_EQ(collider.Shape.Radius, F(0.75));
  EXPECT_EQ(collider.Layer, simkit::PhysicsLayers::Projectile);
  EXPECT_TRUE(f.IsCullable(shot));
  EXPECT_EQ(f.Get<Sim::Character>(shooter).ForceVisibleTime, FP::FromRaw(32768));

  // No offset: the whole life; more than three actions cannot be stored.
  EXPECT_EQ(f.Get<Sim::Projectile>(Characters::CreateProjectile(f, shooter, Skill(1), hit, FP{}, {}, FP{})).Time,
            FP::FromInt(1));
  const SkillAction four[] = {hit[0], hit[1], hit[0], hit[1]};
  EXPECT_THROW(Characters::CreateProjectile(f, shooter, Skill(1), four, FP{}, {}, FP{}), simkit::SimulationError);
}

TEST_F(ShotTest, LobbedShotsLandAtTheAimedPoint) {
  struct Case {
    int Projectile;
    double Distance, Offset, WantTime;
  };
  const Case cases[] = {
      {2, 8, 1.1, 6.9 / 12},   // by speed: the rest of the way at 12 per second
      {2, 0, 1.1, 1.1 / 12},   // nearer than the offset: it flies back to the aim
      {2, 1.1, 1.1, 1.0 / 60},  // nowhere to go: it lands on the next tick
      {3, 8, 1.1, 1.0},        // by life time: always the spec's time
  };
  f.Global()->DeltaTime = FP::FromRaw(65536 / 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Distance);
    const EntityRef shot =
        Characters::CreateProjectile(f, shooter, Skill(c.Projectile), hit, FP{}, NullableFP::Of(F(c.Distance)), F(c.Offset));
    const Sim::CurveProjectile& p = f.Get<Sim::CurveProjectile>(shot);
    EXPECT_EQ(p.Source, shooter);
    EXPECT_EQ(p.Radius, F(0.75));
    EXPECT_EQ(p.ExtraType, Sim::ExtraType::None);
    EXPECT_GT(p.LifeTime, FP{});
    EXPECT_EQ(p.Time, p.LifeTime);
    EXPECT_NEAR(p.LifeTime.AsDouble(), c.WantTime, 0.001);
    EXPECT_EQ(f.Get<simkit::Transform2D>(shot).Position, V(2, 3 + c.Offset));
    const FPVector2 landing = Landing(shot);
    EXPECT_NEAR(landing.X.AsDouble(), 2, 0.01);
    EXPECT_NEAR(landing.Y.AsDouble(), 3 + c.Distance, 0.01);
  }
  EXPECT_THROW(Characters::CreateProjectile(f, shooter, Skill(2), hit, FP{}, {}, FP{}), simkit::SimulationError);
}
