// Kit system 2: advances path finders along their waypoints. It never moves a body or sets a
// velocity; the rules steer toward NavMeshPathfinder::CurrentWaypoint themselves.
#include "KitSystems.h"
#include "Map.h"
#include "NavMeshPathfinder.h"
#include "Physics2D.h"
#include "PhysicsQueryCore2D.h"
#include "Transform2D.h"

namespace simkit {

namespace {

// A waypoint counts as reached within 0.5 units (raw 32768), below the rules' arrival distance
// of 1, so the last waypoint (the target) is passed only once the entity has all but arrived.
constexpr int64_t kWaypointReachRaw = 32768;

bool WithinReach(FPVector2 a, FPVector2 b) {
  const __int128 dx = __int128{a.X.RawValue} - b.X.RawValue, dy = __int128{a.Y.RawValue} - b.Y.RawValue;
  return dx * dx + dy * dy <= __int128{kWaypointReachRaw} * kWaypointReachRaw;
}

const NavMesh* FirstNavMesh(const Frame& frame) {
  const Map* map = FrameMap(frame);
  return map && !map->NavMeshes.empty() ? &map->NavMeshes.front() : nullptr;
}

void Plan(NavMeshPathfinder& finder, const NavMesh* mesh, FPVector2 from) {
  finder.WaypointCount = 0;
  finder.WaypointIndex = 0;
  finder.IsPathTruncated = false;
  for (FPVector2& w : finder.Waypoints()) w = {};
  if (!mesh) return;
  bool truncated = false;
  finder.WaypointCount = mesh->FindPath(from, finder.Target, finder.RegionMask,
                                        std::span<FPVector2>(finder.Waypoints().Data, NavMeshPathfinder::WaypointCapacity), truncated);
  finder.IsPathTruncated = truncated;
}

}  // namespace

void NavMeshPathfinder::SetTarget(Frame& frame, EntityRef self, FPVector2 target) {
  Target = target;
  const Transform2D* t = physics_detail::KitComponentsRegistered() ? frame.TryGet<Transform2D>(self) : nullptr;
  if (!t) {
    Plan(*this, nullptr, {});
    return;
  }
  Plan(*this, FirstNavMesh(frame), t->Position);
}

void NavigationSystem::Update(Frame& frame) {
  if (!physics_detail::KitComponentsRegistered()) return;
  const NavMesh* mesh = nullptr;
  bool meshLooked = false;
  frame.ForEach<NavMeshPathfinder>([&](EntityRef e, NavMeshPathfinder& finder) {
    const Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!t || finder.WaypointCount <= 0) return;
    const int32_t count = std::min(finder.WaypointCount, NavMeshPathfinder::WaypointCapacity);
    while (finder.WaypointIndex >= 0 && finder.WaypointIndex < count && WithinReach(t->Position, finder.Waypoints()[finder.WaypointIndex]))
      ++finder.WaypointIndex;
    // A path longer than the finder holds is planned again from here once its stored part is used up.
    if (finder.WaypointIndex >= count && finder.IsPathTruncated) {
      if (!meshLooked) mesh = FirstNavMesh(frame), meshLooked = true;
      Plan(finder, mesh, t->Position);
    }
  });
}

}  // namespace simkit
