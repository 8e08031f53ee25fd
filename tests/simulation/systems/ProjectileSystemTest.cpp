#include "simulation/systems/ProjectileSystem.h"

#include <gtest/gtest.h>

#include "platform/simkit/FrameAssets.h"
#include "simulation/model/CurveProjectile.h"
#include "simulation/model/Door.h"
#include "simulation/model/Projectile.h"
#include "simulation/model/SubObject.h"
#include "simulation/model/Train.h"
#include "tests/simulation/systems/ShotsFixture.h"

using namespace ShotsTest;
using Sim::EffectType;

namespace {

constexpr int32_t kSharpshooter = 10101;  // straight, 24 units/s for 0.4 s, does not penetrate
constexpr int32_t kSniper = 10601;        // straight, 36 units/s for 0.5 s, penetrates characters
constexpr int32_t kCannoneer = 10201;     // lobbed at 14.4 units/s, lands with radius 1.5

const FP kLeft = simkit::FPConst::PiHalf;  // angle 0 is +Y; this is -X

class ProjectileSystemTest : public ShotsFixture {
 protected:
  void Buff(EntityRef e, Sim::CharacterBuffType type) {
    Sim::Characters::AddBuff(f, e, type, e, simkit::NullableFP::Empty(), FP{});
  }
  int Count(EffectType type) {
    int n = 0;
    for (const Effect& e : effects) n += e.Type == type;
    return n;
  }
  Sim::ProjectileSystem shots;
};

}  // namespace

TEST_F(ProjectileSystemTest, AStraightShotHitsTheFirstCharacterButNeverItsShooter) {
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  const EntityRef first = AddCharacter(100, V(0, 3));
  const EntityRef second = AddCharacter(100, V(0, 5));
  const EntityRef shot = Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
  Step(30);
  EXPECT_FALSE(f.Exists(shot));
  EXPECT_EQ(HP(shooter), 100);
  EXPECT_EQ(HP(first), 90);
  EXPECT_EQ(HP(second), 100);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].Entity, first);
  EXPECT_EQ(effects[0].Type, EffectType::SharpshooterAttackHit);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged[0].Source, shooter);
}

TEST_F(ProjectileSystemTest, AShotPassesAVanishedCharacterWithoutEffect) {
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  const EntityRef vanished = AddCharacter(100, V(0, 3));
  const EntityRef behind = AddCharacter(100, V(0, 5));
  Buff(vanished, Sim::CharacterBuffType::Disappear);
  Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
  Step(30);
  EXPECT_EQ(HP(vanished), 100);
  EXPECT_EQ(HP(behind), 90);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].Entity, behind);
}

TEST_F(ProjectileSystemTest, APenetratingShotHitsEachCharacterOnceAndFiveAtMost) {
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  std::vector<EntityRef> line;
  for (int i = 1; i <= 6; ++i) line.push_back(AddCharacter(100, V(0, 2 * i)));
  const EntityRef shot = Shoot(shooter, kSniper, FP{}, {Attack(10)});
  Step(5);
  // A contact the physics reports again does not hit twice.
  simkit::TriggerInfo2D again{shot, line[0], -1, simkit::PhysicsLayers::Character, false};
  shots.OnTriggerEnter2D(f, again);
  Step(40);
  EXPECT_FALSE(f.Exists(shot));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(HP(line[static_cast<size_t>(i)]), i < 5 ? 90 : 100) << i;
  EXPECT_EQ(Count(EffectType::SniperAttackHit), 5);
}

TEST(ProjectileTryHitTargetTest, RecordsPenetratedTargets) {
  const EntityRef source{1, 1}, a{2, 1}, b{3, 1};
  Sim::Projectile p{};
  p.Source = source;
  EXPECT_FALSE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::None, source));
  EXPECT_FALSE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::Character, source));
  EXPECT_TRUE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::None, a));
  EXPECT_TRUE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::None, a));  // not recorded
  EXPECT_TRUE(p.Entities()[0].IsNone());
  EXPECT_TRUE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::All, a));
  EXPECT_FALSE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::Character, a));
  EXPECT_TRUE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::Character, b));
  EXPECT_EQ(p.Entities()[1], b);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_TRUE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::Character, EntityRef{10 + i, 1}));
  EXPECT_FALSE(Sim::ProjectileSystem::TryHitTarget(p, Sim::PenetrateType::Character, EntityRef{20, 1}));  // full
}

TEST_F(ProjectileSystemTest, AShotStopsAtAWallAndAtADoor) {
  {  // the wall at x = -30 (layer 11 static)
    const EntityRef shooter = AddCharacter(100, V(-27, 0));
    const EntityRef behind = AddCharacter(100, V(-33, 0));
    const EntityRef shot = Shoot(shooter, kSharpshooter, kLeft, {Attack(10)});
    Step(10);
    EXPECT_FALSE(f.Exists(shot));
    EXPECT_EQ(HP(behind), 100);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_TRUE(effects[0].Entity.IsNone());
  }
  effects.clear();
  {  // a tutorial door
    const EntityRef shooter = AddCharacter(100, V(20, 0));
    const EntityRef door = simkit::CreateEntity(f, Sim::SpecPaths::EntityPrototype("Door"));
    f.Get<simkit::Transform2D>(door).Position = V(20, 3);
    const EntityRef behind = AddCharacter(100, V(20, 5));
    const EntityRef shot = Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
    Step(10);
    EXPECT_FALSE(f.Exists(shot));
    EXPECT_EQ(HP(behind), 100);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Entity, door);
  }
}

TEST_F(ProjectileSystemTest, OnlyTheHeadCarStopsAShotThatDoesNotPenetrate) {
  struct Case {
    int32_t projectile, layer;
    bool stops;
  };
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  const EntityRef car = f.Create();
  f.Add<Sim::Train>(car);
  for (const Case c : {Case{kSharpshooter, simkit::PhysicsLayers::HighObstacle, true},
                       Case{kSharpshooter, simkit::PhysicsLayers::Car, false},
                       Case{kSniper, simkit::PhysicsLayers::HighObstacle, false}}) {
    effects.clear();
    const EntityRef shot = Shoot(shooter, c.projectile, FP{}, {Attack(10)});
    f.ReleaseEvents();
    shots.OnTriggerEnter2D(f, simkit::TriggerInfo2D{shot, car, -1, c.layer, false});
    EXPECT_EQ(f.Exists(shot), !c.stops) << c.projectile << " " << c.layer;
    EXPECT_EQ(f.RaisedEvents().size(), c.stops ? 1u : 0u);
    f.Destroy(shot);
  }
}

TEST_F(ProjectileSystemTest, AShotCrossesWaterBushesAndBuildings) {
  struct Case {
    const char* name;
    FPVector2 from, to;
  };
  const Case cases[] = {
      {"water", V(40, 22), V(40, 31)},
      {"bush", V(46, 22), V(46, 31)},
      {"big bush", V(40, 4), V(40, 12)},
      {"building", V(40, -18), V(40, -9)},
  };
  for (const Case& c : cases) {
    const EntityRef shooter = AddCharacter(100, c.from);
    const EntityRef target = AddCharacter(100, c.to);
    Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
    Step(30);
    EXPECT_EQ(HP(target), 90) << c.name;
    f.Destroy(shooter);
    f.Destroy(target);
  }
  // Only a blocking static stops a shot, whatever the layer matrix lets meet it.
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  for (const int32_t layer : {simkit::PhysicsLayers::Water, simkit::PhysicsLayers::Bush, simkit::PhysicsLayers::Building,
                              simkit::PhysicsLayers::Blocker, simkit::PhysicsLayers::HighObstacle}) {
    const EntityRef shot = Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
    shots.OnTriggerEnter2D(f, simkit::TriggerInfo2D{shot, EntityRef::None(), 0, layer, true});
    EXPECT_EQ(f.Exists(shot), layer != simkit::PhysicsLayers::HighObstacle) << layer;
    f.Destroy(shot);
  }
}

TEST_F(ProjectileSystemTest, AShotExpiresAtItsLifetime) {
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  const EntityRef shot = Shoot(shooter, kSharpshooter, FP{}, {Attack(10)});
  const FP life = f.Get<Sim::Projectile>(shot).Time;
  const FP step = FP::FromRaw(1092);
  f.Global()->DeltaTime = step;
  int ticks = 0;
  FP left = life;
  while (left > FP{}) {
    left -= step;
    ++ticks;
  }
  for (int i = 1; i < ticks; ++i) shots.Update(f);
  ASSERT_TRUE(f.Exists(shot));
  EXPECT_EQ(f.Get<simkit::Transform2D>(shot).Position.Y, f.Get<Sim::Projectile>(shot).Velocity.Y * step * FP::FromInt(ticks - 1));
  shots.Update(f);
  EXPECT_FALSE(f.Exists(shot));
  EXPECT_TRUE(effects.empty());
}

TEST_F(ProjectileSystemTest, ALobbedShotLandsAtItsPointWithItsAreaEffect) {
  const EntityRef shooter = AddCharacter(100, V(0, 0));
  const EntityRef near = AddCharacter(100, V(0, 2));
  const EntityRef far = AddCharacter(100, V(0, 4.5));
  const EntityRef shot = Shoot(shooter, kCannoneer, FP{}, {Attack(10)}, simkit::NullableFP::Of(FP::FromInt(1)));
  int ticks = 0;
  while (f.Exists(shot) && ticks < 100) {
    EXPECT_EQ(HP(near), 100);
    Step();
    ++ticks;
  }
  EXPECT_LT(ticks, 100);
  EXPECT_EQ(HP(near), 90);
  EXPECT_EQ(HP(far), 100);
  EXPECT_EQ(HP(shooter), 100);  // inside the blast, but its own
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].Entity, shot);
  EXPECT_EQ(effects[0].Type, EffectType::CannoneerAttackExplosion);
}

TEST_F(ProjectileSystemTest, ALobbedShotOfWholeTicksLandsWhereItIs) {
  const FP step = FP::FromRaw(1092);
  f.Global()->DeltaTime = step;
  const EntityRef shooter = AddCharacter(100, V(0, -20));
  const EntityRef shot = Shoot(shooter, kCannoneer, FP{}, {Attack(10)}, simkit::NullableFP::Of(FP::FromInt(1)));
  Sim::CurveProjectile& p = f.Get<Sim::CurveProjectile>(shot);
  p.Time = p.LifeTime = step * FP::FromInt(3);
  p.Velocity = V(0, 60);
  f.Get<simkit::Transform2D>(shot).Position = V(0, 0);
  const FPVector2 landing = V(0, 0) + p.Velocity * step * FP::FromInt(2);  // two moves, then Time 0
  const EntityRef behind = AddCharacter(100, landing + V(0, -1.95));  // 1.5 + 0.5 away: touches
  const EntityRef ahead = AddCharacter(100, landing + V(0, 2.05));
  for (int i = 0; i < 3; ++i) shots.Update(f);
  EXPECT_FALSE(f.Exists(shot));
  EXPECT_EQ(HP(behind), 90);
  EXPECT_EQ(HP(ahead), 100);
}

TEST_F(ProjectileSystemTest, ABomberShotLaysItsShootersMine) {
  struct Case {
    const char* name;
    bool player, dead;
    bool laid;
  };
  for (const Case c : {Case{"player", true, false, true}, Case{"dead player", true, true, true},
                       Case{"not a player", false, false, false}}) {
    const EntityRef shooter = c.player ? AddPlayer(100, V(0, 0)) : AddCharacter(100, V(0, 0));
    const EntityRef target = AddCharacter(100, V(0, 3));
    const EntityRef shot = Shoot(shooter, kCannoneer, FP{}, {Attack(10)}, simkit::NullableFP::Of(FP::FromInt(3)));
    f.Get<Sim::CurveProjectile>(shot).ExtraType = Sim::ExtraType::BomberSkill;
    f.Get<Sim::Character>(shooter).IsDead = c.dead;
    FPVector2 last;
    for (int i = 0; i < 100 && f.Exists(shot); ++i) {
      last = f.Get<simkit::Transform2D>(shot).Position;
      shots.Update(f);
    }
    EXPECT_FALSE(f.Exists(shot));
    EXPECT_EQ(HP(target), 100) << c.name;
    EntityRef mine;
    f.ForEach<Sim::SubObject>([&](EntityRef e, Sim::SubObject&) { mine = e; });
    ASSERT_EQ(!mine.IsNone(), c.laid) << c.name;
    if (c.laid) {
      const Sim::SubObject& s = f.Get<Sim::SubObject>(mine);
      EXPECT_EQ(s.Type, Sim::SubObjectType::BomberSkill);
      EXPECT_EQ(s.EntityRef, shooter);
      EXPECT_EQ(s.Actions()[0].EventType, Sim::SkillEventType::Attack);
      EXPECT_EQ(f.Get<simkit::Transform2D>(mine).Position, last);
      f.Destroy(mine);
    }
    f.Destroy(shooter);
    f.Destroy(target);
  }
  EXPECT_TRUE(effects.empty());
}

// One shot carrying Attack + Attack + Knockback breaks a container once: the second attack and the
// knockback find no character left.
TEST_F(ProjectileSystemTest, OneShotBreaksAContainerOnce) {
  Sim::SkillAction knockback{};
  knockback.EventType = Sim::SkillEventType::Knockback;
  knockback.Value = knockback.RawValue = FP::FromInt(1);
  for (const bool train : {false, true}) {
    const EntityRef shooter = AddCharacter(100, V(0, 0));
    const EntityRef container = AddCharacter(10, V(0, 3));
    f.Get<Sim::Character>(container).Type = Sim::CharacterType::Object;
    if (train) f.Add<Sim::Train>(container);
    Shoot(shooter, kSharpshooter, FP{}, {Attack(20), Attack(20), knockback});
    int destroyed = 0;
    int hits = 0;
    for (int i = 0; i < 30; ++i) {
      match_.Step();
      for (const auto& e : f.RaisedEvents()) {
        if (e->Id() == Sim::EventCharacterDamaged::ID) ++hits;
        if (e->Id() == Sim::EventCharacterEvent::ID &&
            static_cast<const Sim::EventCharacterEvent*>(e.get())->EventType == Sim::CharacterEventType::DestroyContainer)
          ++destroyed;
      }
    }
    EXPECT_EQ(hits, 1) << train;
    EXPECT_EQ(destroyed, train ? 1 : 0);
    EXPECT_FALSE(f.Has<Sim::Character>(container)) << train;
    EXPECT_EQ(f.Exists(container), train);  // a car runs on without its cargo
    f.Destroy(shooter);
    f.Destroy(container);
  }
}

TEST_F(ProjectileSystemTest, ABrokenContainerTakesNoMoreDamage) {
  const EntityRef container = AddCharacter(10, V(0, 3));
  Sim::Character& c = f.Get<Sim::Character>(container);
  c.Type = Sim::CharacterType::Object;
  c.HP = 0;
  f.Add<Sim::Train>(container);
  f.ReleaseEvents();
  Sim::Characters::OnDamaged(f, container, EntityRef::None(), 5);
  EXPECT_TRUE(f.RaisedEvents().empty());
  EXPECT_EQ(HP(container), 0);
  EXPECT_TRUE(f.Has<Sim::Character>(container));
}
