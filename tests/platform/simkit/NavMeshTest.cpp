#include "platform/simkit/NavMesh.h"

#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

using namespace physics_test;

namespace {

// A grid of square cells (two triangles each) over [0, w) x [0, h) with unit cells; cells listed
// in `holes` are left out, and cells with x >= splitAt get region `splitRegion`.
NavMesh GridMesh(int w, int h, const std::vector<std::pair<int, int>>& holes, int splitAt = 1 << 20, int splitRegion = 0) {
  std::vector<FPVector2> vertices;
  for (int y = 0; y <= h; ++y)
    for (int x = 0; x <= w; ++x) vertices.push_back({FP::FromInt(x), FP::FromInt(y)});
  auto at = [&](int x, int y) { return y * (w + 1) + x; };
  std::vector<NavMeshTriangle> triangles;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (std::find(holes.begin(), holes.end(), std::pair(x, y)) != holes.end()) continue;
      const int region = x >= splitAt ? splitRegion : 0;
      triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1), region});
      triangles.push_back({at(x, y), at(x, y + 1), at(x + 1, y + 1), region});  // clockwise: turned by Create
    }
  auto mesh = NavMesh::Create("grid", vertices, triangles, 4);
  EXPECT_TRUE(mesh.Ok()) << mesh.Error();
  return std::move(mesh).Value();
}

// The path stays on the mesh: every leg's midpoint is a mesh point.
void ExpectOnMesh(const NavMesh& mesh, FPVector2 from, std::span<const FPVector2> path) {
  FPVector2 previous = from;
  for (FPVector2 p : path) {
    for (FPVector2 q : {p, (previous + p) / FP::FromInt(2)}) {
      FPVector2 nearest;
      ASSERT_TRUE(mesh.FindNearestPoint(q, {}, nearest));
      EXPECT_LE(FPVector2::Distance(nearest, q).RawValue, 2) << q.X.AsDouble() << ", " << q.Y.AsDouble();
    }
    previous = p;
  }
}

TEST(NavMeshTest, PathGoesAroundAnObstacleAndEndsAtTheTarget) {
  // A 10 x 10 floor with a wall of holes at x = 5 from y = 0 to 7: the way round is over the top.
  std::vector<std::pair<int, int>> wall;
  for (int y = 0; y < 8; ++y) wall.push_back({5, y});
  const NavMesh mesh = GridMesh(10, 10, wall);
  FPVector2 out[16];
  bool truncated = true;
  const int32_t n = mesh.FindPath(V(2, 2), V(8, 2), {}, out, truncated);
  ASSERT_GE(n, 2);
  EXPECT_FALSE(truncated);
  EXPECT_EQ(out[n - 1], V(8, 2));
  // The way round turns at the wall's top corners (5, 8) and (6, 8), in that order.
  const auto first = std::find(out, out + n, V(5, 8));
  ASSERT_NE(first, out + n);
  ASSERT_NE(first + 1, out + n);
  EXPECT_EQ(first[1], V(6, 8));
  ExpectOnMesh(mesh, V(2, 2), std::span(out, static_cast<size_t>(n)));
  // Start and target in one triangle: the target is the only waypoint.
  ASSERT_EQ(mesh.FindPath(V(1.2, 1.1), V(1.8, 1.3), {}, out, truncated), 1);
  EXPECT_EQ(out[0], V(1.8, 1.3));
  // A target off the mesh is moved onto it: the nearest point of the floor.
  const int32_t offMesh = mesh.FindPath(V(1, 1), V(3, 14), {}, out, truncated);
  ASSERT_GE(offMesh, 1);
  EXPECT_EQ(out[offMesh - 1], V(3, 10));
  // Too small a buffer keeps the first waypoints and says so.
  FPVector2 full[16];
  const int32_t all = mesh.FindPath(V(2, 2), V(8, 2), {}, full, truncated);
  EXPECT_EQ(mesh.FindPath(V(2, 2), V(8, 2), {}, std::span(out, 1), truncated), 1);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(out[0], full[0]);
  EXPECT_GT(all, 1);
}

TEST(NavMeshTest, NoPathBetweenDisconnectedOrInactiveRegions) {
  // A full wall of holes at x = 5 cuts the floor in two.
  std::vector<std::pair<int, int>> wall;
  for (int y = 0; y < 10; ++y) wall.push_back({5, y});
  const NavMesh split = GridMesh(10, 10, wall);
  FPVector2 out[16];
  bool truncated = false;
  EXPECT_EQ(split.FindPath(V(2, 2), V(8, 2), {}, out, truncated), 0);
  // Cells at x >= 5 in region 3 are walkable only with bit 3 in the mask.
  const NavMesh regions = GridMesh(10, 10, {}, 5, 3);
  const int32_t n = regions.FindPath(V(2, 2), V(8, 2), {}, out, truncated);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], V(5, 2));  // the target moved to the nearest walkable point
  EXPECT_EQ(regions.FindPath(V(2, 2), V(8, 2), NavMeshRegionMask{1u << 3}, out, truncated), 1);
  EXPECT_EQ(out[0], V(8, 2));
  // An empty mesh has no point and no path.
  const auto empty = NavMesh::Create("empty", {}, {});
  ASSERT_TRUE(empty.Ok());
  FPVector2 p;
  EXPECT_FALSE(empty.Value().FindNearestPoint(V(0, 0), {}, p));
  EXPECT_EQ(empty.Value().FindPath(V(0, 0), V(1, 1), {}, out, truncated), 0);
}

TEST(NavMeshTest, RandomPointsStayOnTheMeshWithinTheRadius) {
  std::vector<std::pair<int, int>> holes;
  for (int y = 2; y < 8; ++y)
    for (int x = 2; x < 8; ++x) holes.push_back({x, y});  // a ring-shaped floor
  const NavMesh mesh = GridMesh(10, 10, holes);
  RNGSession rng = RNGSession::FromSeed(3);
  int found = 0;
  for (int i = 0; i < 300; ++i) {
    FPVector2 p;
    if (!mesh.FindRandomPointInRadius(V(5, 5), F(4), {}, rng, p)) continue;
    ++found;
    EXPECT_LE(FPVector2::DistanceSquared(p, V(5, 5)), F(16));
    FPVector2 nearest;
    ASSERT_TRUE(mesh.FindNearestPoint(p, {}, nearest));
    EXPECT_EQ(nearest, p);  // on the mesh, not in the hole
  }
  EXPECT_GT(found, 250);
  // The same seed draws the same points.
  RNGSession a = RNGSession::FromSeed(9), b = RNGSession::FromSeed(9);
  FPVector2 pa, pb;
  ASSERT_TRUE(mesh.FindRandomPointInRadius(V(1, 1), F(3), {}, a, pa));
  ASSERT_TRUE(mesh.FindRandomPointInRadius(V(1, 1), F(3), {}, b, pb));
  EXPECT_EQ(pa, pb);
  // Nothing of the mesh lies within the radius: no point, in bounded time.
  FPVector2 p;
  EXPECT_FALSE(mesh.FindRandomPointInRadius(V(5, 5), F(1), {}, rng, p));
  EXPECT_FALSE(mesh.FindRandomPointInRadius(V(50, 50), F(3), {}, rng, p));
}

TEST(NavMeshTest, CreateRefusesBrokenMeshes) {
  const std::vector<FPVector2> v = {V(0, 0), V(1, 0), V(0, 1), V(1, 1), V(2, 2)};
  EXPECT_FALSE(NavMesh::Create("", v, {{0, 1, 7, 0}}).Ok());                              // index out of range
  EXPECT_FALSE(NavMesh::Create("", v, {{0, 3, 4, 0}}).Ok());                              // no area
  EXPECT_FALSE(NavMesh::Create("", v, {{0, 1, 2, 64}}).Ok());                             // region
  EXPECT_FALSE(NavMesh::Create("", v, {{0, 1, 2, 0}, {0, 1, 3, 0}, {0, 1, 4, 0}}).Ok());  // edge of three
}

TEST(NavMeshPathfinderTest, TargetIsKeptAsGivenAndWaypointsAdvanceWithinReach) {
  std::vector<std::pair<int, int>> wall;
  for (int y = 0; y < 8; ++y) wall.push_back({5, y});
  Scene scene;
  scene.map->NavMeshes.push_back(GridMesh(10, 10, wall));
  scene.Start();
  Frame& f = *scene.frame;
  const EntityRef e = scene.Character(V(2, 2));
  NavMeshPathfinder& finder = f.Add<NavMeshPathfinder>(e);
  EXPECT_FALSE(finder.CurrentWaypoint());
  finder.SetTarget(f, e, V(8, 2.0001));
  EXPECT_EQ(f.Get<NavMeshPathfinder>(e).Target, V(8, 2.0001));
  const NavMeshPathfinder planned = f.Get<NavMeshPathfinder>(e);
  ASSERT_GE(planned.WaypointCount, 2);
  ASSERT_EQ(planned.CurrentWaypoint(), planned.Waypoints()[0]);
  // The system advances the waypoint, never moves the body.
  scene.Step();
  EXPECT_EQ(f.Get<Transform2D>(e).Position, V(2, 2));
  EXPECT_EQ(f.Get<PhysicsBody2D>(e).Velocity, FPVector2{});
  EXPECT_EQ(f.Get<NavMeshPathfinder>(e).WaypointIndex, 0);
  // Walk by hand: within 0.5 of a waypoint passes it; 0.6 away does not.
  for (int32_t i = 0; i < planned.WaypointCount; ++i) {
    f.Get<Transform2D>(e).Position = planned.Waypoints()[i] + V(0, 0.6);
    scene.Step();
    EXPECT_EQ(f.Get<NavMeshPathfinder>(e).WaypointIndex, i);
    f.Get<Transform2D>(e).Position = planned.Waypoints()[i] + V(0.3, -0.3);
    scene.Step();
    EXPECT_EQ(f.Get<NavMeshPathfinder>(e).WaypointIndex, i + 1);
  }
  EXPECT_FALSE(f.Get<NavMeshPathfinder>(e).CurrentWaypoint());  // last waypoint passed
  // No path: no current waypoint, the target still kept.
  f.Get<Transform2D>(e).Position = V(2, 2);
  f.Get<NavMeshPathfinder>(e).SetTarget(f, e, V(50, 50));
  EXPECT_EQ(f.Get<NavMeshPathfinder>(e).Target, V(50, 50));
  // The far target is moved onto the mesh for planning: the path ends at the mesh's corner.
  ASSERT_TRUE(f.Get<NavMeshPathfinder>(e).HasPath());
  const NavMeshPathfinder& far = f.Get<NavMeshPathfinder>(e);
  EXPECT_EQ(far.Waypoints()[far.WaypointCount - 1], V(10, 10));
  // Without a navigation mesh nothing is planned.
  Scene bare;
  bare.Start();
  const EntityRef lone = bare.Character(V(2, 2));
  NavMeshPathfinder& lost = bare.frame->Add<NavMeshPathfinder>(lone);
  lost.SetTarget(*bare.frame, lone, V(3, 3));
  EXPECT_EQ(bare.frame->Get<NavMeshPathfinder>(lone).Target, V(3, 3));
  EXPECT_FALSE(bare.frame->Get<NavMeshPathfinder>(lone).CurrentWaypoint());
}

}  // namespace
