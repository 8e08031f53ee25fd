#pragma once
// Internals shared by the physics queries and the step: walking the map's statics and the
// entities' colliders through the layer and query-option filters.
#include <cstdint>
#include <vector>

#include "BroadPhase2D.h"
#include "ComponentRegistry.h"
#include "Frame.h"
#include "Map.h"
#include "Physics2D.h"
#include "PhysicsBody2D.h"
#include "PhysicsCollider2D.h"
#include "ShapeGeometry2D.h"
#include "Transform2D.h"

namespace simkit::physics_detail {

inline bool LayerInMask(int32_t layerMask, int32_t layer) {
  return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(layerMask) >> layer) & 1u) != 0;
}

inline bool PassesOptions(int32_t options, int32_t kindBit, bool isTrigger) {
  return (options & kindBit) != 0 && (!isTrigger || (options & QueryOptions::HitTriggers) != 0);
}

inline bool KitComponentsRegistered() {
  return ComponentTypeId<PhysicsCollider2D>::Value >= 0 && ComponentTypeId<Transform2D>::Value >= 0 &&
         ComponentTypeId<PhysicsBody2D>::Value >= 0;
}

// Round shapes ignore rotation, so they skip the sine and cosine.
inline geometry::Pose2D PoseOf(const Transform2D& t, const Shape2D& shape) {
  if (shape.Type != Shape2DType::Box) return geometry::Pose2D::Unrotated(t.Position);
  return geometry::Pose2D::Of(t.Position, t.Rotation);
}

inline int32_t KindBit(Frame& frame, EntityRef entity) {
  const PhysicsBody2D* body = frame.TryGet<PhysicsBody2D>(entity);
  return body && body->Kind == PhysicsBodyKind::Dynamic ? QueryOptions::HitDynamics : QueryOptions::HitKinematics;
}

// Calls fn(index, collider, pose, bounds) for each static in ascending index whose bounds
// overlap `area` and that passes the filters.
template <class F>
void ForEachStatic(const Map* map, const geometry::Bounds2D& area, int32_t layerMask, int32_t options, F&& fn) {
  if (!map || (options & QueryOptions::HitStatics) == 0 || map->StaticColliders.empty()) return;
  const auto& statics = map->StaticColliders;
  const StaticBroadPhase2D* grid = map->StaticBroadPhase.get();
  if (grid && grid->Count() == static_cast<int32_t>(statics.size())) {
    thread_local std::vector<int32_t> candidates;
    grid->Query(area, candidates);
    for (int32_t i : candidates) {
      const StaticCollider2D& c = statics[static_cast<size_t>(i)];
      if (!LayerInMask(layerMask, c.Layer) || !PassesOptions(options, QueryOptions::HitStatics, c.IsTrigger)) continue;
      fn(i, c, grid->PoseOf(i), grid->BoundsOf(i));
    }
    return;
  }
  for (size_t i = 0; i < statics.size(); ++i) {
    const StaticCollider2D& c = statics[i];
    if (!LayerInMask(layerMask, c.Layer) || !PassesOptions(options, QueryOptions::HitStatics, c.IsTrigger)) continue;
    const geometry::Pose2D pose = geometry::Pose2D::Of(c.Position, c.Rotation);
    const geometry::Bounds2D bounds = geometry::BoundsOf(pose, c.Shape);
    if (bounds.Overlaps(area)) fn(static_cast<int32_t>(i), c, pose, bounds);
  }
}

// Calls fn(entity, collider, pose) for each entity collider with a transform whose bounds overlap
// `area` and that passes the filters, in ascending entity index. The bounds test comes before the
// body lookup: most colliders of a query's layers lie elsewhere.
template <class F>
void ForEachEntityCollider(Frame& frame, const geometry::Bounds2D& area, int32_t layerMask, int32_t options, F&& fn) {
  if (!KitComponentsRegistered() || (options & (QueryOptions::HitKinematics | QueryOptions::HitDynamics)) == 0) return;
  frame.ForEach<PhysicsCollider2D>([&](EntityRef e, PhysicsCollider2D& c) {
    if (!LayerInMask(layerMask, c.Layer)) return;
    const Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!t) return;
    const geometry::Pose2D pose = PoseOf(*t, c.Shape);
    if (!geometry::BoundsOf(pose, c.Shape).Overlaps(area)) return;
    if (!PassesOptions(options, KindBit(frame, e), c.IsTrigger)) return;
    fn(e, static_cast<const PhysicsCollider2D&>(c), pose);
  });
}

}  // namespace simkit::physics_detail
