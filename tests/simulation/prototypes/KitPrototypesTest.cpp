// The kit's component prototypes as entity prototypes in content give them: read, materialized on
// a new entity, and filed by the flat container.
#include "platform/simkit/KitPrototypes.h"

#include <gtest/gtest.h>

#include "platform/simkit/AssetId.h"
#include "platform/simkit/PhysicsLayers.h"
#include "simulation/HeadlessMatch.h"
#include "simulation/content/ContentLoader.h"
#include "simulation/prototypes/FlatEntityPrototypeContainer.h"

using namespace Sim;
using simkit::FP;

namespace {

bool SameShape(const simkit::Shape2D& a, const simkit::Shape2D& b) {
  return a.Type == b.Type && a.Radius == b.Radius && a.Extents == b.Extents;
}

std::shared_ptr<const simkit::AssetDB> RealDB() {
  static const std::shared_ptr<const simkit::AssetDB> db = [] {
    auto loaded = Content::LoadContentDirectory(KROTHALS_CONTENT_DIR);
    if (!loaded) throw std::runtime_error(loaded.Error());
    return loaded.Value();
  }();
  return db;
}

const simkit::EntityPrototype& PrototypeOf(const char* entity) {
  return *RealDB()->FindAsset<simkit::EntityPrototype>(std::string("Resources/DB/") + entity + "|EntityPrototype");
}

}  // namespace

TEST(KitPrototypesTest, ContentPrototypesGiveTheKitComponentsTheRulesExpect) {
  HeadlessMatch match(RuntimeConfig{}, RealDB());
  Frame& f = match.CurrentFrame();
  const FP half = FP::FromRaw(32768);
  using simkit::PhysicsCallbackFlags::OnCollisionEnter;
  using simkit::PhysicsCallbackFlags::OnTriggerEnter;
  struct Expected {
    const char* Entity;
    int32_t Layer;
    bool Trigger;
    simkit::Shape2D Shape;
    bool Body, Pathfinder;
    int32_t Callbacks;  // -1: no callback component
  };
  const Expected expected[] = {
      {"Player", 8, false, simkit::Shape2D::MakeCircle(half), true, true, -1},
      {"NPC", 8, false, simkit::Shape2D::MakeCircle(half), true, true, -1},
      {"Item", 14, true, simkit::Shape2D::MakeCircle(half), false, false, -1},
      {"Projectile", 17, true, simkit::Shape2D::MakeCircle(half), false, false, OnTriggerEnter},
      {"SubObject", 18, true, simkit::Shape2D::MakeCircle(FP::FromInt(1)), false, false, OnTriggerEnter},
      {"Train", 12, false, simkit::Shape2D::MakeBox({FP::FromRaw(98304), FP::FromInt(4)}), false, false, OnCollisionEnter},
      {"Door", 11, false, simkit::Shape2D::MakeBox({FP::FromInt(3), half}), false, false, -1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.Entity);
    const simkit::EntityRef entity = simkit::CreateEntity(f, PrototypeOf(e.Entity));
    ASSERT_TRUE(f.Has<simkit::Transform2D>(entity));
    const auto* collider = f.TryGet<simkit::PhysicsCollider2D>(entity);
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Layer, e.Layer);
    EXPECT_EQ(static_cast<bool>(collider->IsTrigger), e.Trigger);
    EXPECT_TRUE(SameShape(collider->Shape, e.Shape));
    EXPECT_EQ(f.Has<simkit::PhysicsBody2D>(entity), e.Body);
    if (e.Body) {
      EXPECT_EQ(f.Get<simkit::PhysicsBody2D>(entity).Kind, simkit::PhysicsBodyKind::Dynamic);
    }
    EXPECT_EQ(f.Has<simkit::NavMeshPathfinder>(entity), e.Pathfinder);
    if (e.Pathfinder) {
      EXPECT_FALSE(f.Get<simkit::NavMeshPathfinder>(entity).HasPath());
    }
    const auto* callbacks = f.TryGet<simkit::PhysicsCallbacks2D>(entity);
    EXPECT_EQ(callbacks ? callbacks->Flags : -1, e.Callbacks);
  }
  // A lobbed shot only needs a place: it lands by a query, not a contact.
  const simkit::EntityRef lobbed = simkit::CreateEntity(f, PrototypeOf("CurveProjectile"));
  EXPECT_TRUE(f.Has<simkit::Transform2D>(lobbed));
  EXPECT_FALSE(f.Has<simkit::PhysicsCollider2D>(lobbed));
}

TEST(KitPrototypesTest, AuthoredValuesMaterializeAndTheContainerFilesThem) {
  simkit::Transform2D_Prototype transform;
  transform.Position = {FP::FromInt(3), FP::FromInt(-4)};
  transform.Rotation = FP::FromRaw(77);
  simkit::PhysicsBody2D_Prototype body;
  body.Kind = simkit::PhysicsBodyKind::Kinematic;
  body.Velocity = {FP::FromInt(1), FP{}};
  simkit::PhysicsCollider2D_Prototype collider;
  collider.Layer = simkit::PhysicsLayers::Mine;
  collider.IsTrigger = true;
  collider.Shape = simkit::Shape2D::MakeBox({FP::FromInt(2), FP::FromInt(1)});
  simkit::PhysicsCallbacks2D_Prototype callbacks;
  callbacks.Flags = 3;
  simkit::NavMeshPathfinder_Prototype pathfinder;
  pathfinder.RegionMask.Bits = 6;
  const simkit::ComponentPrototypeList list = {
      std::make_shared<simkit::Transform2D_Prototype>(transform), std::make_shared<simkit::PhysicsBody2D_Prototype>(body),
      std::make_shared<simkit::PhysicsCollider2D_Prototype>(collider),
      std::make_shared<simkit::PhysicsCallbacks2D_Prototype>(callbacks),
      std::make_shared<simkit::NavMeshPathfinder_Prototype>(pathfinder), std::make_shared<Prototypes::Item_Prototype>()};

  HeadlessMatch match(RuntimeConfig{}, RealDB());
  Frame& f = match.CurrentFrame();
  const simkit::EntityRef e = simkit::CreateEntity(f, list);
  EXPECT_EQ(f.Get<simkit::Transform2D>(e).Position, transform.Position);
  EXPECT_EQ(f.Get<simkit::Transform2D>(e).Rotation, transform.Rotation);
  EXPECT_EQ(f.Get<simkit::PhysicsBody2D>(e).Kind, simkit::PhysicsBodyKind::Kinematic);
  EXPECT_EQ(f.Get<simkit::PhysicsBody2D>(e).Velocity, body.Velocity);
  EXPECT_EQ(f.Get<simkit::PhysicsCollider2D>(e).Layer, simkit::PhysicsLayers::Mine);
  EXPECT_TRUE(f.Get<simkit::PhysicsCollider2D>(e).IsTrigger);
  EXPECT_TRUE(SameShape(f.Get<simkit::PhysicsCollider2D>(e).Shape, collider.Shape));
  EXPECT_EQ(f.Get<simkit::PhysicsCallbacks2D>(e).Flags, 3);
  EXPECT_EQ(f.Get<simkit::NavMeshPathfinder>(e).RegionMask.Bits, 6u);
  EXPECT_TRUE(f.Has<Item>(e));

  Prototypes::FlatEntityPrototypeContainer flat;
  flat.Collect(list);
  ASSERT_EQ(flat.Transform2D.size(), 1u);
  EXPECT_EQ(flat.Transform2D[0], list[0].get());
  EXPECT_EQ(flat.PhysicsBody2D.size(), 1u);
  EXPECT_EQ(flat.PhysicsCollider2D.size(), 1u);
  EXPECT_EQ(flat.PhysicsCallbacks2D.size(), 1u);
  ASSERT_EQ(flat.NavMeshPathfinder.size(), 1u);
  EXPECT_EQ(flat.NavMeshPathfinder[0], list[4].get());
  EXPECT_EQ(flat.Item.size(), 1u);
}
