#pragma once
// Queries of the 2D physics scene: line casts and shape overlaps against the map's static colliders
// and the entities' colliders, as the frame holds them at the moment of the call (a move, layer or
// shape change made earlier in the tick is seen; a destroyed entity or removed collider is not).
//
//   simkit::Physics2D physics(frame);
//   if (auto hit = physics.LineCast(from, to, 1 << 11, simkit::QueryOptions::HitAll)) d = ...hit->Point...;
//   for (const simkit::Hit2D& h : physics.OverlapCircle(p, FP::FromInt(1), 1 << 14, 10)) ...
//
// Filters. A collider is found when its layer's bit is in `layerMask` and its kind's bit is in
// `options`: a map static is HitStatics (1); an entity collider without a body, or on a kinematic
// body, HitKinematics (2); one on a dynamic body HitDynamics (4). A trigger needs HitTriggers (8)
// as well.
//
// Order. Overlaps list map statics by index, then entities by ascending index; touching counts.
// Casts list hits by the fraction along the segment at which they enter the shape, map statics (by
// index) before entities (by index) on equal fractions. A segment ending on a surface hits it; a
// shape that contains the start strictly inside is not reported; the hit point is
// start + fraction x (end - start). Shapes are in Shape2D.h (a box's extents are half extents).
//
// Results live in vectors borrowed from a per-thread pool (no allocation once warm); a
// HitCollection is valid until it is destroyed, however many queries run meanwhile.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "EntityRef.h"
#include "FP.h"
#include "FPVector2.h"
#include "PhysicsScratch.h"
#include "Shape2D.h"

namespace simkit {

class Frame;
class Map;

namespace QueryOptions {
inline constexpr int32_t HitStatics = 1;
inline constexpr int32_t HitKinematics = 2;
inline constexpr int32_t HitDynamics = 4;
inline constexpr int32_t HitTriggers = 8;
inline constexpr int32_t HitAll = 15;
}  // namespace QueryOptions

struct Hit2D {
  // The entity hit; none for a map static.
  EntityRef Entity;
  // The static's index in Map::StaticColliders; -1 for an entity.
  int32_t StaticColliderIndex = -1;
  int32_t Layer = 0;
  // Casts: where the segment enters the shape, and the fraction of the segment there (raw FP in
  // [0, 1]). Overlaps leave both zero.
  FPVector2 Point;
  FP CastFraction;

  bool IsStatic() const { return StaticColliderIndex >= 0; }
};

class HitCollection {
 public:
  int32_t Count() const { return static_cast<int32_t>(hits_->size()); }
  bool Empty() const { return hits_->empty(); }
  const Hit2D& operator[](int32_t i) const { return (*hits_)[static_cast<size_t>(i)]; }
  const Hit2D* begin() const { return hits_->data(); }
  const Hit2D* end() const { return hits_->data() + hits_->size(); }
  std::span<const Hit2D> Hits() const { return {begin(), end()}; }

  std::vector<Hit2D>& Storage() { return *hits_; }

 private:
  ScratchVector<Hit2D> hits_;
};

class Physics2D {
 public:
  // The frame's map comes from its context's asset database; without one only entities are found.
  explicit Physics2D(Frame& frame);
  Physics2D(Frame& frame, const Map* map) : frame_(frame), map_(map) {}

  // The first hit along the segment, or none.
  std::optional<Hit2D> LineCast(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options = QueryOptions::HitAll) const;
  // Every hit along the segment, in cast order.
  HitCollection LineCastAll(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options = QueryOptions::HitAll) const;

  // Every collider that the shape, placed at `center` and turned by `rotation`, overlaps.
  HitCollection Overlap(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask,
                        int32_t options = QueryOptions::HitAll) const;
  HitCollection OverlapCircle(FPVector2 center, FP radius, int32_t layerMask, int32_t options = QueryOptions::HitAll) const {
    return Overlap(center, FP{}, Shape2D::MakeCircle(radius), layerMask, options);
  }
  HitCollection OverlapPoint(FPVector2 point, int32_t layerMask, int32_t options = QueryOptions::HitAll) const {
    return Overlap(point, FP{}, Shape2D::MakePoint(), layerMask, options);
  }
  // `halfExtents` as in Shape2D::MakeBox.
  HitCollection OverlapBox(FPVector2 center, FP rotation, FPVector2 halfExtents, int32_t layerMask,
                           int32_t options = QueryOptions::HitAll) const {
    return Overlap(center, rotation, Shape2D::MakeBox(halfExtents), layerMask, options);
  }

  // The same queries appending to `out` (cleared first); used by the batch.
  void LineCastAllInto(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options, std::vector<Hit2D>& out) const;
  void OverlapInto(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask, int32_t options,
                   std::vector<Hit2D>& out) const;

  const Map* MapOf() const { return map_; }

 private:
  Frame& frame_;
  const Map* map_;
};

// The entity colliders that overlap queries with one layer mask and one set of options can find,
// captured once, for a pass that queries many times while none of them moves, turns, changes shape
// or layer, and no collider is added. A collider whose entity was destroyed since the capture is
// skipped; after anything else changes the caller captures again. Overlap gives exactly the entity
// hits of Physics2D::OverlapInto with the same mask and options, in ascending entity index.
class EntityColliderSnapshot2D {
 public:
  void Capture(Frame& frame, int32_t layerMask, int32_t options);
  // Entity hits only (`out` cleared first).
  void OverlapInto(const Frame& frame, FPVector2 center, FP rotation, const Shape2D& shape, std::vector<Hit2D>& out) const;

 private:
  struct Entry {
    EntityRef Entity;
    int32_t Layer;
    int64_t Bounds[4];  // min x, min y, max x, max y (raw)
    int64_t Pose[4];    // x, y, cos, sin (raw)
    Shape2D Shape;
  };
  std::vector<Entry> entries_;
};

// Several queries registered first and resolved together, e.g. one per character in a scheduling
// step whose results work items read later (from any thread: Results is read-only). Each query
// sees the frame as it is when Run is called; results are exactly those of the single queries.
class PhysicsQueryBatch2D {
 public:
  explicit PhysicsQueryBatch2D(Frame& frame) : physics_(frame) {}

  // Each returns the query's index for Results.
  int32_t AddOverlap(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask, int32_t options);
  int32_t AddLineCast(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options);
  int32_t Count() const { return static_cast<int32_t>(queries_->size()); }

  void Run();
  // The hits of query `index` (empty before Run).
  std::span<const Hit2D> Results(int32_t index) const;

 private:
  struct Query {
    bool IsCast;
    FPVector2 A, B;  // overlap: centre, -; cast: start, end
    FP Rotation;
    Shape2D Shape;
    int32_t LayerMask, Options;
  };
  Physics2D physics_;
  ScratchVector<Query> queries_;
  ScratchVector<int32_t> starts_;  // Count() + 1 offsets into hits_ once run
  ScratchVector<Hit2D> hits_;
  ScratchVector<Hit2D> one_;
};

// The map named by the frame's kit field, or null (no context, no database or no such map).
const Map* FrameMap(const Frame& frame);

}  // namespace simkit
