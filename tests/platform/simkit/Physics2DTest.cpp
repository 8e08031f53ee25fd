#include "platform/simkit/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "PhysicsTestScene.h"
#include "platform/simkit/FPMath.h"
#include "platform/simkit/PhysicsLayers.h"

using namespace physics_test;

namespace {

// Who a hit names: ("s", static index) or ("e", entity index).
std::vector<std::pair<char, int32_t>> Names(std::span<const Hit2D> hits) {
  std::vector<std::pair<char, int32_t>> out;
  for (const Hit2D& h : hits) out.push_back(h.IsStatic() ? std::pair('s', h.StaticColliderIndex) : std::pair('e', h.Entity.Index));
  return out;
}

class Physics2DTest : public ::testing::Test {
 protected:
  Scene scene;
};

TEST_F(Physics2DTest, LayerMasksAndQueryOptionsFilterEachColliderKind) {
  scene.map->StaticColliders.push_back(StaticBox(V(3, 0), V(1, 1), PhysicsLayers::HighObstacle));        // s0 wall
  scene.map->StaticColliders.push_back(StaticBox(V(-3, 0), V(1, 1), PhysicsLayers::Water, {}, true));    // s1 water
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef character = scene.Character(V(0, 3));                                                    // dynamic
  const EntityRef item = scene.Collider(V(0, -3), Shape2D::MakeCircle(F(0.5)), PhysicsLayers::Item, true);  // trigger, no body
  const EntityRef car = scene.Collider(V(1, 1), Shape2D::MakeBox(V(1, 0.5)), PhysicsLayers::Car);
  PhysicsBody2D kinematic{};
  kinematic.Kind = PhysicsBodyKind::Kinematic;
  f.Add<PhysicsBody2D>(car, kinematic);

  const int32_t all = -1;
  struct Case {
    int32_t Mask, Options;
    std::vector<std::pair<char, int32_t>> Expected;
  };
  const Case cases[] = {
      {all, 15, {{'s', 0}, {'s', 1}, {'e', character.Index}, {'e', item.Index}, {'e', car.Index}}},
      {all, 1, {{'s', 0}}},                                   // statics, no triggers
      {all, 9, {{'s', 0}, {'s', 1}}},                         // statics with triggers
      {all, 2, {{'e', car.Index}}},                           // kinematic, no triggers
      {all, 10, {{'e', item.Index}, {'e', car.Index}}},       // kinematic with triggers (the item has no body)
      {all, 4, {{'e', character.Index}}},                     // dynamic
      {all, 6, {{'e', character.Index}, {'e', car.Index}}},   // the rules' default
      {all, 8, {}},                                           // triggers alone match no kind
      {1 << 14, 10, {{'e', item.Index}}},
      {(1 << 4) | (1 << 10) | (1 << 15), 9, {{'s', 1}}},     // the environment query
      {(1 << 11) | (1 << 16), 15, {{'s', 0}}},
      {1 << 8, 6, {{'e', character.Index}}},
  };
  Physics2D physics(f);
  for (const Case& c : cases) {
    EXPECT_EQ(Names(physics.OverlapCircle({}, F(20), c.Mask, c.Options).Hits()), c.Expected)
        << "mask " << c.Mask << " options " << c.Options;
  }
}

TEST_F(Physics2DTest, LayersAreNamed) {
  EXPECT_EQ(PhysicsLayers::IndexOf("High Obstacle"), 11);
  EXPECT_EQ(PhysicsLayers::MaskOf("High Obstacle"), 2048u);
  EXPECT_EQ(PhysicsLayers::NameOf(8), "Character");
  EXPECT_EQ(PhysicsLayers::IndexOf("Nowhere"), -1);
  EXPECT_EQ(PhysicsLayers::MaskOf("Nowhere"), 0u);
}

TEST_F(Physics2DTest, CastsOrderByEntryThenStaticsThenEntityIndex) {
  // Two statics and two entities, each pair entered at the same fraction.
  scene.map->StaticColliders.push_back(StaticBox(V(6, 0), V(1, 1), 11));  // s0 at x 5
  scene.map->StaticColliders.push_back(StaticBox(V(3, 0), V(1, 1), 11));  // s1 at x 2
  scene.Start();
  const EntityRef far = scene.Collider(V(6, 3), Shape2D::MakeCircle(F(1)), 11);
  const EntityRef near = scene.Collider(V(3, -2), Shape2D::MakeBox(V(1, 3)), 11);
  Physics2D physics(*scene.frame);
  // Along y = 0 from x = 0: s1 and `near` enter at x 2, s0 and `far` ... `far` is missed (y 3, r 1).
  const HitCollection hits = physics.LineCastAll(V(0, 0), V(10, 0), 1 << 11);
  EXPECT_EQ(Names(hits.Hits()), (std::vector<std::pair<char, int32_t>>{{'s', 1}, {'e', near.Index}, {'s', 0}}));
  EXPECT_EQ(hits[0].CastFraction, hits[1].CastFraction);
  EXPECT_EQ(hits[0].Point, V(0, 0) + (V(10, 0) - V(0, 0)) * hits[0].CastFraction);
  // The first hit is the first of the list.
  const auto first = physics.LineCast(V(0, 0), V(10, 0), 1 << 11);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsStatic());
  EXPECT_EQ(first->StaticColliderIndex, 1);
  // Along y = 3: only `far`.
  EXPECT_EQ(Names(physics.LineCastAll(V(0, 3), V(10, 3), 1 << 11).Hits()), (std::vector<std::pair<char, int32_t>>{{'e', far.Index}}));
  EXPECT_FALSE(physics.LineCast(V(0, 30), V(10, 30), 1 << 11));
}

// The same colliders created in two orders: the same hits, ordered alike except where only the
// entity index tells them apart.
TEST(Physics2DOrderTest, CreationOrderOnlyMovesEntityIndexTies) {
  struct Placed {
    FPVector2 At;
    FP Radius;
  };
  const std::vector<Placed> placed = {{V(2, 0), F(0.5)}, {V(5, 1), F(1)}, {V(5, -1), F(1)}, {V(8, 0), F(0.5)}};
  auto run = [&](bool reversed) {
    Scene s;
    s.Start();
    std::vector<EntityRef> made(placed.size());
    for (size_t k = 0; k < placed.size(); ++k) {
      const size_t i = reversed ? placed.size() - 1 - k : k;
      made[i] = s.Collider(placed[i].At, Shape2D::MakeCircle(placed[i].Radius), 8);
    }
    std::vector<std::pair<size_t, FP>> order;  // (placed index, fraction)
    Physics2D physics(*s.frame);
    for (const Hit2D& h : physics.LineCastAll(V(0, 0), V(10, 0), 1 << 8)) {
      const size_t i = static_cast<size_t>(std::find(made.begin(), made.end(), h.Entity) - made.begin());
      order.push_back({i, h.CastFraction});
    }
    std::vector<size_t> overlap;
    for (const Hit2D& h : physics.OverlapCircle(V(5, 0), F(3), 1 << 8))
      overlap.push_back(static_cast<size_t>(std::find(made.begin(), made.end(), h.Entity) - made.begin()));
    return std::pair(order, overlap);
  };
  const auto [castA, overlapA] = run(false);
  const auto [castB, overlapB] = run(true);
  ASSERT_EQ(castA.size(), 4u);
  ASSERT_EQ(castB.size(), 4u);
  // Fractions agree position by position; the tie (placed 1 and 2 enter alike) swaps with the index.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(castA[k].second, castB[k].second);
  EXPECT_EQ(castA[0].first, 0u);
  EXPECT_EQ(castB[0].first, 0u);
  EXPECT_EQ(castA[3].first, 3u);
  EXPECT_EQ(castB[3].first, 3u);
  EXPECT_EQ(castA[1].first, 1u);  // lower entity index first
  EXPECT_EQ(castB[1].first, 2u);
  // Overlaps list by entity index: the same set, order reversed with the creation order.
  EXPECT_EQ(std::set(overlapA.begin(), overlapA.end()), std::set(overlapB.begin(), overlapB.end()));
  EXPECT_EQ(std::vector(overlapA.rbegin(), overlapA.rend()), overlapB);
}

TEST_F(Physics2DTest, QueriesSeeTheFrameAsItIsNow) {
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef a = scene.Character(V(0, 0));
  const EntityRef b = scene.Character(V(1, 0));
  Physics2D physics(f);
  EXPECT_EQ(physics.OverlapPoint(V(0, 0), 1 << 8).Count(), 1);
  // A move is seen by the next query.
  f.Get<Transform2D>(a).Position = V(10, 0);
  EXPECT_EQ(physics.OverlapPoint(V(0, 0), 1 << 8).Count(), 0);
  EXPECT_EQ(physics.OverlapPoint(V(10, 0), 1 << 8).Count(), 1);
  // So are a layer change, a shape change, a removed collider and a destroyed entity.
  f.Get<PhysicsCollider2D>(a).Layer = 19;
  EXPECT_EQ(physics.OverlapPoint(V(10, 0), 1 << 8).Count(), 0);
  f.Get<PhysicsCollider2D>(b).Shape = Shape2D::MakeCircle(F(3));
  EXPECT_EQ(physics.OverlapPoint(V(3.5, 0), 1 << 8).Count(), 1);
  const HitCollection held = physics.OverlapPoint(V(3.5, 0), 1 << 8);
  f.Remove<PhysicsCollider2D>(b);
  EXPECT_EQ(physics.OverlapPoint(V(3.5, 0), 1 << 8).Count(), 0);
  EXPECT_EQ(held.Count(), 1);  // earlier results stay as they were
  f.Get<PhysicsCollider2D>(a).Layer = 8;
  f.Destroy(a);
  EXPECT_FALSE(physics.LineCast(V(5, 0), V(15, 0), 1 << 8));
}

TEST_F(Physics2DTest, ARotatedBoxLiesAlongItsAim) {
  scene.Start();
  // Aim pi/2: the box's +Y axis turns to (-1, 0), so its height h lies along -x, its width across.
  const EntityRef ahead = scene.Character(V(-2.5, 0), F(0.2));
  const EntityRef beside = scene.Character(V(0, 2.5), F(0.2));
  Physics2D physics(*scene.frame);
  const HitCollection aimed = physics.OverlapBox({}, FPConst::PiHalf, V(0.5, 3), 1 << 8, 6);
  ASSERT_EQ(aimed.Count(), 1);
  EXPECT_EQ(aimed[0].Entity, ahead);
  const HitCollection straight = physics.OverlapBox({}, {}, V(0.5, 3), 1 << 8, 6);
  ASSERT_EQ(straight.Count(), 1);
  EXPECT_EQ(straight[0].Entity, beside);
}

TEST_F(Physics2DTest, StaticTagsReadAsInt16WhenTheyAreNumbers) {
  const std::pair<const char*, std::optional<int16_t>> cases[] = {
      {"12", 12}, {"-3", -3}, {"32767", 32767}, {"32768", std::nullopt}, {"", std::nullopt},
      {"7a", std::nullopt}, {" 7", std::nullopt}, {"bush", std::nullopt}};
  for (const auto& [text, expected] : cases) {
    StaticCollider2D c;
    c.Tag = text;
    EXPECT_EQ(c.TagAsInt16(), expected) << text;
  }
}

TEST_F(Physics2DTest, BatchGivesTheSingleQueriesResults) {
  for (int i = 0; i < 20; ++i)
    scene.map->StaticColliders.push_back(StaticBox(V(-40 + 4 * i, (i % 3) * 2.0), V(1, 1), i % 2 ? 11 : 10, F(0.1 * i), i % 2 == 0));
  scene.Start();
  for (int i = 0; i < 10; ++i) scene.Character(V(-30 + 6 * i, 1));
  PhysicsQueryBatch2D batch(*scene.frame);
  Physics2D physics(*scene.frame);
  std::vector<int32_t> ids;
  for (int i = 0; i < 10; ++i) {
    ids.push_back(batch.AddOverlap(V(-30 + 6 * i, 1), {}, Shape2D::MakePoint(), -1, 9));
    ids.push_back(batch.AddLineCast(V(-30 + 6 * i, 1), V(-20 + 6 * i, 3), -1, 15));
  }
  batch.Run();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Names(batch.Results(ids[2 * i])), Names(physics.OverlapPoint(V(-30 + 6 * i, 1), -1, 9).Hits()));
    EXPECT_EQ(Names(batch.Results(ids[2 * i + 1])), Names(physics.LineCastAll(V(-30 + 6 * i, 1), V(-20 + 6 * i, 3), -1, 15).Hits()));
  }
  EXPECT_TRUE(batch.Results(999).empty());
}

TEST_F(Physics2DTest, ACapturedColliderSetGivesTheLiveQueriesEntityHits) {
  scene.map->StaticColliders.push_back(StaticBox(V(0, 0), V(30, 30), PhysicsLayers::Item, {}, true));  // statics are not its part
  scene.Start();
  Frame& f = *scene.frame;
  std::vector<EntityRef> entities;
  for (int i = 0; i < 24; ++i) {
    const FPVector2 at = V(-12 + (i % 6) * 4.5, -8 + (i / 6) * 4.0);
    if (i % 4 == 3) {
      entities.push_back(scene.Collider(at, Shape2D::MakeBox(V(1.5, 0.5)), PhysicsLayers::Item, true));
      f.Get<Transform2D>(entities.back()).Rotation = F(0.3 * i);
    } else if (i % 5 == 4) {
      entities.push_back(scene.Character(at));  // another layer and a dynamic body: never found
    } else {
      entities.push_back(scene.Collider(at, Shape2D::MakeCircle(F(0.5 + 0.1 * (i % 3))), PhysicsLayers::Item, i % 2 == 0));
    }
  }
  const int32_t mask = 1 << PhysicsLayers::Item;
  for (const int32_t options : {10, 2, 15}) {
    EntityColliderSnapshot2D snapshot;
    snapshot.Capture(f, mask, options);
    Physics2D physics(f);
    std::vector<Hit2D> captured;
    size_t found = 0;
    auto entityHits = [](std::span<const Hit2D> hits) {
      auto names = Names(hits);
      names.erase(std::remove_if(names.begin(), names.end(), [](const auto& n) { return n.first == 's'; }), names.end());
      return names;
    };
    for (int q = 0; q < 40; ++q) {
      if (q == 20) f.Destroy(entities[7]);  // destroyed after the capture: skipped
      const FPVector2 center = V(-14 + q * 0.7, -9 + (q % 7) * 2.6);
      const Shape2D shape = q % 3 == 0 ? Shape2D::MakeBox(V(2, 3)) : Shape2D::MakeCircle(F(1.5 + 0.5 * (q % 4)));
      const FP rotation = F(0.2 * q);
      snapshot.OverlapInto(f, center, rotation, shape, captured);
      found += captured.size();
      EXPECT_EQ(Names(captured), entityHits(physics.Overlap(center, rotation, shape, mask, options).Hits()))
          << "options " << options << " query " << q;
    }
    EXPECT_GT(found, 10u) << "options " << options;
  }
}

}  // namespace
