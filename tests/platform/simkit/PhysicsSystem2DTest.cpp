#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestScene.h"
#include "platform/simkit/AssetId.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsLayers.h"

using namespace physics_test;

namespace {

constexpr int32_t kTrigger = PhysicsCallbackFlags::OnTriggerEnter;
constexpr int32_t kCollision = PhysicsCallbackFlags::OnCollisionEnter;

class PhysicsSystem2DTest : public ::testing::Test {
 protected:
  Scene scene;
  std::vector<Signalled>& Log() { return scene.recorder->Log; }
};

TEST_F(PhysicsSystem2DTest, MovingCircleStopsAtAWallAndSlidesAlongIt) {
  // A wall whose left face is at x = 4.
  scene.map->StaticColliders.push_back(StaticBox(V(5, 0), V(1, 20), PhysicsLayers::HighObstacle));
  scene.Start();
  const EntityRef e = scene.Character(V(0, 0), F(0.5), V(5, 2));
  scene.Step(120);  // 2 s
  const Transform2D& t = scene.frame->Get<Transform2D>(e);
  EXPECT_LE(t.Position.X, F(3.5) + FP::FromRaw(4));
  EXPECT_GE(t.Position.X, F(3.5) - FP::FromRaw(4));
  EXPECT_GT(t.Position.Y, F(3.9));  // kept sliding up at 2 units/s
  EXPECT_EQ(scene.frame->Get<PhysicsBody2D>(e).Velocity, V(5, 2));  // the step never writes a velocity
  // Blocked by a wall, it never passes it, whatever the speed.
  const EntityRef fast = scene.Character(V(0, -10), F(0.5), V(40, 0));
  scene.Step(60);
  EXPECT_LT(scene.frame->Get<Transform2D>(fast).Position.X, F(3.6));
}

TEST_F(PhysicsSystem2DTest, BlockersPushBodiesTheyMoveInto) {
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef body = scene.Character(V(0, 0));
  // A container (layer 16) and a train's head car (layer 11) are entity blockers; a car on 12 is not.
  const EntityRef container = scene.Collider(V(-3, 0), Shape2D::MakeBox(V(1, 1)), PhysicsLayers::Blocker);
  const EntityRef car = scene.Collider(V(0, 5), Shape2D::MakeBox(V(1, 0.5)), PhysicsLayers::Car);
  f.Get<Transform2D>(container).Position = V(-1.2, 0);  // moved into the body by a rule
  scene.Step();
  EXPECT_GE(f.Get<Transform2D>(body).Position.X, F(0.3) - FP::FromRaw(2));
  f.Get<Transform2D>(car).Position = f.Get<Transform2D>(body).Position + V(0, 0.8);
  const FPVector2 before = f.Get<Transform2D>(body).Position;
  scene.Step();
  EXPECT_EQ(f.Get<Transform2D>(body).Position, before);  // cars do not block
  f.Get<PhysicsCollider2D>(car).Layer = PhysicsLayers::HighObstacle;
  scene.Step();
  EXPECT_FALSE(Physics2D(f).Overlap(f.Get<Transform2D>(body).Position, {}, Shape2D::MakeCircle(F(0.5) - FP::FromRaw(8)),
                                    (1 << 11) | (1 << 16), 15)
                   .Count() > 0);
  // A body on "No Collision" (19) is not pushed.
  f.Get<PhysicsCollider2D>(body).Layer = PhysicsLayers::NoCollision;
  f.Get<Transform2D>(body).Position = V(0.8, 0.2);
  scene.Step();
  EXPECT_EQ(f.Get<Transform2D>(body).Position, V(0.8, 0.2));
}

TEST_F(PhysicsSystem2DTest, TriggerEnterFiresOncePerContactStartAndAgainAfterLeavingThePairedLayers) {
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef character = scene.Character(V(0, 0));
  const EntityRef shot = scene.Collider(V(0.5, 0), Shape2D::MakeCircle(F(0.2)), PhysicsLayers::Projectile, true, kTrigger);
  EXPECT_TRUE(Log().empty());  // created in this tick: paired from the next step on
  scene.Step(5);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_TRUE(Log()[0].Trigger);
  EXPECT_EQ(Log()[0].Info.Entity, shot);
  EXPECT_EQ(Log()[0].Info.Other, character);
  EXPECT_EQ(Log()[0].Info.OtherLayer, 8);
  EXPECT_FALSE(Log()[0].Info.IsStatic);
  EXPECT_EQ(Log()[0].Tick, 1);
  // 8 -> 19 -> 8 is a new start; 8 -> 19 -> 8 inside one tick is not.
  f.Get<PhysicsCollider2D>(character).Layer = PhysicsLayers::NoCollision;
  scene.Step();
  f.Get<PhysicsCollider2D>(character).Layer = PhysicsLayers::Character;
  scene.Step(3);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].Tick, 7);
  f.Get<PhysicsCollider2D>(character).Layer = PhysicsLayers::NoCollision;
  f.Get<PhysicsCollider2D>(character).Layer = PhysicsLayers::Character;
  scene.Step();
  EXPECT_EQ(Log().size(), 2u);
  // Leaving and coming back is a new start too.
  f.Get<Transform2D>(shot).Position = V(5, 0);
  scene.Step();
  f.Get<Transform2D>(shot).Position = V(0.6, 0.1);
  scene.Step();
  EXPECT_EQ(Log().size(), 3u);
}

TEST_F(PhysicsSystem2DTest, LayersDecideWhichContactsExist) {
  scene.map->StaticColliders.push_back(StaticBox(V(0, 0), V(1, 1), PhysicsLayers::HighObstacle));        // s0
  scene.map->StaticColliders.push_back(StaticBox(V(0, 0), V(1, 1), PhysicsLayers::Water, {}, true));     // s1
  scene.map->StaticColliders.push_back(StaticBox(V(0, 0), V(1, 1), PhysicsLayers::Bush, {}, true));      // s2
  scene.map->StaticColliders.push_back(StaticBox(V(0, 0), V(1, 1), PhysicsLayers::Building, {}, true));  // s3
  scene.Start();
  const EntityRef shot = scene.Collider(V(0, 0), Shape2D::MakePoint(), PhysicsLayers::Projectile, true, kTrigger);
  const EntityRef mine = scene.Collider(V(0.5, 0), Shape2D::MakeCircle(F(1)), PhysicsLayers::Mine, true, kTrigger);
  scene.Collider(V(0, 0.5), Shape2D::MakeCircle(F(0.5)), PhysicsLayers::Item, true);
  const EntityRef blocker = scene.Collider(V(-0.5, 0), Shape2D::MakeBox(V(0.5, 0.5)), PhysicsLayers::Blocker);
  scene.Step();
  // The shot meets the wall (static, first) and the blocker; the mine meets neither, nor the item,
  // water, bush or building.
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].Info.Entity, shot);
  EXPECT_TRUE(Log()[0].Info.IsStatic);
  EXPECT_EQ(Log()[0].Info.StaticIndex, 0);
  EXPECT_EQ(Log()[0].Info.Other, EntityRef::None());
  EXPECT_EQ(Log()[0].Info.OtherLayer, 11);
  EXPECT_EQ(Log()[1].Info.Entity, shot);
  EXPECT_EQ(Log()[1].Info.Other, blocker);
  // A character stepping on the mine sets it off; the mine is the one asked.
  const EntityRef walker = scene.Character(V(3, 0));
  scene.frame->Get<Transform2D>(walker).Position = V(1.2, 0);
  scene.Step();
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[2].Info.Entity, mine);
  EXPECT_EQ(Log()[2].Info.Other, walker);
}

TEST_F(PhysicsSystem2DTest, CollisionEnterGoesToEachAskingSideInEntityOrder) {
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef character = scene.Character(V(0, 0));
  f.Add<PhysicsCallbacks2D>(character, {kCollision, {}});
  const EntityRef car = scene.Collider(V(3, 0), Shape2D::MakeBox(V(1, 0.5)), PhysicsLayers::Car, false, kCollision);
  PhysicsBody2D train{};
  train.Kind = PhysicsBodyKind::Kinematic;
  train.Velocity = V(-6, 0);
  f.Add<PhysicsBody2D>(car, train);
  scene.Step(30);
  ASSERT_EQ(Log().size(), 2u);  // one start, both sides ask
  EXPECT_FALSE(Log()[0].Trigger);
  EXPECT_EQ(Log()[0].Info.Entity, character);
  EXPECT_EQ(Log()[0].Info.Other, car);
  EXPECT_EQ(Log()[0].Info.OtherLayer, 12);
  EXPECT_EQ(Log()[1].Info.Entity, car);
  EXPECT_EQ(Log()[1].Info.Other, character);
  EXPECT_EQ(Log()[0].Tick, Log()[1].Tick);
  // A trigger contact never raises the collision signal.
  scene.Collider(V(10, 0), Shape2D::MakeCircle(F(1)), PhysicsLayers::Projectile, true, kCollision);
  f.Get<Transform2D>(character).Position = V(10, 0);
  scene.Step();
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(PhysicsSystem2DTest, AnEarlierHandlerCanCancelLaterContactsOfTheStep) {
  scene.Start();
  const EntityRef a = scene.Collider(V(0, 0), Shape2D::MakeCircle(F(0.3)), PhysicsLayers::Projectile, true, kTrigger);
  const EntityRef b = scene.Collider(V(0.1, 0), Shape2D::MakeCircle(F(0.3)), PhysicsLayers::Projectile, true, kTrigger);
  const EntityRef c = scene.Collider(V(-0.1, 0), Shape2D::MakeCircle(F(0.3)), PhysicsLayers::Projectile, true, kTrigger);
  const EntityRef victim = scene.Character(V(0, 0.3));
  const EntityRef other = scene.Character(V(0, -0.3));
  // a's handler destroys the victim and moves `other` to layer 19; b's contact with the victim and c's
  // with `other` are dropped.
  scene.recorder->Hook = [&](Frame& frame, const ContactInfo2D& info) {
    if (info.Entity == a && info.Other == victim) {
      frame.Destroy(victim);
      frame.Get<PhysicsCollider2D>(other).Layer = PhysicsLayers::NoCollision;
    }
  };
  scene.Step();
  std::vector<std::pair<EntityRef, EntityRef>> seen;
  for (const Signalled& s : Log()) seen.push_back({s.Info.Entity, s.Info.Other});
  EXPECT_EQ(seen, (std::vector<std::pair<EntityRef, EntityRef>>{{a, victim}}));
  // A removed collider cancels its own later contacts too.
  Log().clear();
  scene.recorder->Hook = [&](Frame& frame, const ContactInfo2D&) { frame.Remove<PhysicsCollider2D>(c); };
  const EntityRef fresh = scene.Character(V(0, 0.35));
  scene.Step();
  seen.clear();
  for (const Signalled& s : Log()) seen.push_back({s.Info.Entity, s.Info.Other});
  EXPECT_EQ(seen, (std::vector<std::pair<EntityRef, EntityRef>>{{a, fresh}, {b, fresh}}));
}

// A scene of 50 moving bodies: 40 characters among walls and blockers, 10 kinematic shots that
// ask for trigger signals. The rules turn every body's velocity each half second.
void BuildBusyScene(Scene& s) {
  for (int i = 0; i < 24; ++i)
    s.map->StaticColliders.push_back(StaticBox(V(-60 + 20 * (i % 6), -45 + 30 * (i / 6)), V(3, 1.5), i % 5 == 0 ? 16 : 11,
                                               F(0.3 * (i % 5))));
  s.map->StaticColliders.push_back(StaticCircle(V(0, 0), F(4), PhysicsLayers::Water, true));
  s.Start(7);
  for (int i = 0; i < 50; ++i) {
    const FPVector2 at = V(-70 + 3 * i, (i % 7) * 9 - 27);
    if (i % 5 == 4) {
      const EntityRef e = s.Collider(at, Shape2D::MakeCircle(F(0.3)), PhysicsLayers::Projectile, true, kTrigger);
      PhysicsBody2D body{};
      body.Kind = PhysicsBodyKind::Kinematic;
      s.frame->Add<PhysicsBody2D>(e, body);
    } else {
      s.Character(at, F(0.5));
    }
  }
  s.rules = [](Frame& f) {
    if (f.Number() % 30 != 1) return;
    f.ForEach<PhysicsBody2D>([&](EntityRef e, PhysicsBody2D& body) {
      const int64_t turn = (int64_t{e.Index} * 7919 + int64_t{f.Number()} * 104729) % FPConst::PiTwo.RawValue;
      const FP angle = FP::FromRaw(turn);
      const FP speed = FP::FromInt(body.Kind == PhysicsBodyKind::Kinematic ? 12 : 5);
      body.Velocity = {FPMath::Cos(angle) * speed, FPMath::Sin(angle) * speed};
      // Keep everyone inside the world.
      Transform2D& t = f.Get<Transform2D>(e);
      if (FPMath::Abs(t.Position.X) > FP::FromInt(90) || FPMath::Abs(t.Position.Y) > FP::FromInt(90)) body.Velocity = -t.Position / FP::FromInt(10);
    });
  };
}

TEST(PhysicsRollbackTest, ACopyTakenAtTick500StepsLikeTheOriginal) {
  Scene original, copy;
  BuildBusyScene(original);
  BuildBusyScene(copy);
  original.Step(500);
  copy.frame->CopyFrom(*original.frame);
  const size_t before = original.recorder->Log.size();
  EXPECT_GT(before, 0u);
  copy.recorder->Log.clear();
  for (int tick = 501; tick <= 1000; ++tick) {
    original.Step();
    copy.Step();
    ASSERT_EQ(copy.frame->CalculateChecksum(), original.frame->CalculateChecksum()) << "tick " << tick;
  }
  const std::vector<Signalled> after(original.recorder->Log.begin() + static_cast<ptrdiff_t>(before), original.recorder->Log.end());
  ASSERT_EQ(after.size(), copy.recorder->Log.size());
  EXPECT_GT(after.size(), 0u);
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Tick, copy.recorder->Log[i].Tick);
    EXPECT_EQ(after[i].Info.Entity, copy.recorder->Log[i].Info.Entity);
    EXPECT_EQ(after[i].Info.Other, copy.recorder->Log[i].Info.Other);
    EXPECT_EQ(after[i].Info.StaticIndex, copy.recorder->Log[i].Info.StaticIndex);
  }
  // A frame loaded from a snapshot steps alike too.
  Scene loaded;
  BuildBusyScene(loaded);
  ASSERT_EQ(loaded.frame->Load(original.frame->Serialize()), "");
  original.Step(100);
  loaded.Step(100);
  EXPECT_EQ(loaded.frame->CalculateChecksum(), original.frame->CalculateChecksum());
}

// xxHash64 of every body's place and velocity and of the signals raised, in order (the frame's own
// checksum would also cover the other component types registered in this test program).
uint64_t SceneHash(Scene& s) {
  std::vector<int64_t> words;
  s.frame->ForEach<PhysicsBody2D>([&](EntityRef e, PhysicsBody2D& body) {
    const Transform2D& t = s.frame->Get<Transform2D>(e);
    for (int64_t w : {int64_t{e.Index}, t.Position.X.RawValue, t.Position.Y.RawValue, t.Rotation.RawValue,
                      body.Velocity.X.RawValue, body.Velocity.Y.RawValue})
      words.push_back(w);
  });
  for (const Signalled& sig : s.recorder->Log)
    for (int64_t w : {int64_t{sig.Tick}, int64_t{sig.Info.Entity.Index}, int64_t{sig.Info.Other.Index}, int64_t{sig.Info.StaticIndex}})
      words.push_back(w);
  return Hash64(words.data(), words.size() * sizeof(int64_t));
}

TEST(PhysicsDeterminismTest, FiftyBodiesForTenThousandTicksGiveThePinnedChecksum) {
  Scene s;
  BuildBusyScene(s);
  s.Step(10000);
  EXPECT_GT(s.recorder->Log.size(), 10u);
  // Any change to the step or the geometry moves this value; such a change must be deliberate and
  // update it.
  EXPECT_EQ(SceneHash(s), 0x29d5150d0830e63dull);
}

}  // namespace
