#pragma once
// The kit's path finder component: where its entity is headed on the map's first navigation mesh,
// and the waypoints that lead there. It steers nothing: the rules read the current waypoint and
// set the body's velocity themselves; the navigation system (kit system 2) only advances the
// current waypoint as the entity reaches it.
#include <cstdint>
#include <optional>

#include "EntityRef.h"
#include "FPVector2.h"
#include "Record.h"
#include "ValueTypes.h"

namespace simkit {

class Frame;

#define SIMKIT_NAVMESHPATHFINDER_FIELDS(FIELD, ARRAY, GAP)   \
  FIELD(0, int32_t, WaypointCount)                           \
  FIELD(4, int32_t, WaypointIndex)                           \
  FIELD(8, ::simkit::QBoolean, IsPathTruncated)              \
  GAP(12, 4)                                                 \
  FIELD(16, ::simkit::NavMeshRegionMask, RegionMask)         \
  FIELD(24, ::simkit::FPVector2, Target)                     \
  ARRAY(40, ::simkit::FPVector2, Waypoints, 16)
struct NavMeshPathfinder {
  SIMKIT_RECORD(NavMeshPathfinder, SIMKIT_NAVMESHPATHFINDER_FIELDS, 296, 239)

  static constexpr int32_t WaypointCapacity = 16;

  // Stores `target` exactly as given and plans at once from the entity's position (see
  // NavMesh::FindPath; the region mask is RegionMask). Without a path, or without a navigation
  // mesh or a transform, there is no current waypoint.
  void SetTarget(Frame& frame, EntityRef self, FPVector2 target);

  // The waypoint the entity is heading for; none without a path or once the last one is passed.
  std::optional<FPVector2> CurrentWaypoint() const {
    if (WaypointIndex < 0 || WaypointIndex >= WaypointCount || WaypointCount > WaypointCapacity) return std::nullopt;
    return _Waypoints_[WaypointIndex];
  }
  bool HasPath() const { return WaypointCount > 0; }
};
SIMKIT_CHECK_LAYOUT(NavMeshPathfinder);

}  // namespace simkit
