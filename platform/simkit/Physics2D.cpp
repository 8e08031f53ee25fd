#include "Physics2D.h"

#include <algorithm>

#include "AssetDB.h"
#include "FrameContext.h"
#include "Map.h"
#include "PhysicsBody2D.h"
#include "PhysicsCollider2D.h"
#include "PhysicsQueryCore2D.h"
#include "Transform2D.h"

namespace simkit {

const Map* FrameMap(const Frame& frame) {
  const FrameContext* context = frame.Context();
  if (!context || !context->Assets) return nullptr;
  Frame& f = const_cast<Frame&>(frame);
  if (!f.Map().IsValid()) return nullptr;
  return context->Assets->FindAsset<Map>(f.Map());
}

Physics2D::Physics2D(Frame& frame) : frame_(frame), map_(FrameMap(frame)) {}

namespace {

using geometry::Bounds2D;
using geometry::Pose2D;

bool CastOrder(const Hit2D& a, const Hit2D& b) {
  if (a.CastFraction != b.CastFraction) return a.CastFraction < b.CastFraction;
  if (a.IsStatic() != b.IsStatic()) return a.IsStatic();
  if (a.IsStatic()) return a.StaticColliderIndex < b.StaticColliderIndex;
  return a.Entity.Index < b.Entity.Index;
}

// Visits every hit of the segment, statics first by index, then entities by index.
template <class F>
void VisitCast(Frame& frame, const Map* map, FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options, F&& hit) {
  const int64_t sx = start.X.RawValue, sy = start.Y.RawValue, ex = end.X.RawValue, ey = end.Y.RawValue;
  const Bounds2D area = geometry::SegmentBounds(sx, sy, ex, ey);
  auto report = [&](EntityRef entity, int32_t staticIndex, int32_t layer, FP fraction) {
    Hit2D h;
    h.Entity = entity;
    h.StaticColliderIndex = staticIndex;
    h.Layer = layer;
    h.CastFraction = fraction;
    h.Point = start + (end - start) * fraction;
    hit(h);
  };
  physics_detail::ForEachStatic(map, area, layerMask, options,
                                [&](int32_t i, const StaticCollider2D& c, const Pose2D& pose, const Bounds2D&) {
                                  FP fraction;
                                  if (geometry::SegmentEntry(sx, sy, ex, ey, pose, c.Shape, fraction))
                                    report(EntityRef::None(), i, c.Layer, fraction);
                                });
  physics_detail::ForEachEntityCollider(frame, area, layerMask, options,
                                        [&](EntityRef e, const PhysicsCollider2D& c, const Pose2D& pose) {
                                          FP fraction;
                                          if (geometry::SegmentEntry(sx, sy, ex, ey, pose, c.Shape, fraction))
                                            report(e, -1, c.Layer, fraction);
                                        });
}

}  // namespace

std::optional<Hit2D> Physics2D::LineCast(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options) const {
  std::optional<Hit2D> best;
  VisitCast(frame_, map_, start, end, layerMask, options, [&](const Hit2D& h) {
    if (!best || CastOrder(h, *best)) best = h;
  });
  return best;
}

void Physics2D::LineCastAllInto(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options,
                                std::vector<Hit2D>& out) const {
  out.clear();
  VisitCast(frame_, map_, start, end, layerMask, options, [&](const Hit2D& h) { out.push_back(h); });
  std::stable_sort(out.begin(), out.end(), CastOrder);
}

HitCollection Physics2D::LineCastAll(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options) const {
  HitCollection hits;
  LineCastAllInto(start, end, layerMask, options, hits.Storage());
  return hits;
}

void Physics2D::OverlapInto(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask, int32_t options,
                            std::vector<Hit2D>& out) const {
  out.clear();
  const Pose2D pose = Pose2D::Of(center, rotation);
  const Bounds2D area = geometry::BoundsOf(pose, shape);
  auto report = [&](EntityRef entity, int32_t staticIndex, int32_t layer) {
    Hit2D h;
    h.Entity = entity;
    h.StaticColliderIndex = staticIndex;
    h.Layer = layer;
    out.push_back(h);
  };
  physics_detail::ForEachStatic(map_, area, layerMask, options,
                                [&](int32_t i, const StaticCollider2D& c, const Pose2D& p, const Bounds2D&) {
                                  if (geometry::Overlap(pose, shape, p, c.Shape)) report(EntityRef::None(), i, c.Layer);
                                });
  physics_detail::ForEachEntityCollider(frame_, area, layerMask, options,
                                        [&](EntityRef e, const PhysicsCollider2D& c, const Pose2D& p) {
                                          if (geometry::Overlap(pose, shape, p, c.Shape)) report(e, -1, c.Layer);
                                        });
}

HitCollection Physics2D::Overlap(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask,
                                 int32_t options) const {
  HitCollection hits;
  OverlapInto(center, rotation, shape, layerMask, options, hits.Storage());
  return hits;
}

// ---- a captured set of entity colliders

void EntityColliderSnapshot2D::Capture(Frame& frame, int32_t layerMask, int32_t options) {
  // The colliders ForEachEntityCollider finds everywhere, in the same order, with the bounds
  // taken once each.
  entries_.clear();
  if (!physics_detail::KitComponentsRegistered() || (options & (QueryOptions::HitKinematics | QueryOptions::HitDynamics)) == 0)
    return;
  frame.ForEach<PhysicsCollider2D>([&](EntityRef e, PhysicsCollider2D& c) {
    if (!physics_detail::LayerInMask(layerMask, c.Layer)) return;
    const Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!t || !physics_detail::PassesOptions(options, physics_detail::KindBit(frame, e), c.IsTrigger)) return;
    const Pose2D p = physics_detail::PoseOf(*t, c.Shape);
    const Bounds2D b = geometry::BoundsOf(p, c.Shape);
    entries_.push_back(Entry{e, c.Layer, {b.MinX, b.MinY, b.MaxX, b.MaxY}, {p.X, p.Y, p.Cos, p.Sin}, c.Shape});
  });
}

void EntityColliderSnapshot2D::OverlapInto(const Frame& frame, FPVector2 center, FP rotation, const Shape2D& shape,
                                           std::vector<Hit2D>& out) const {
  out.clear();
  const Pose2D pose = Pose2D::Of(center, rotation);
  const Bounds2D area = geometry::BoundsOf(pose, shape);
  for (const Entry& entry : entries_) {
    const Bounds2D b{entry.Bounds[0], entry.Bounds[1], entry.Bounds[2], entry.Bounds[3]};
    if (!b.Overlaps(area) || !frame.Exists(entry.Entity)) continue;
    const Pose2D p{entry.Pose[0], entry.Pose[1], entry.Pose[2], entry.Pose[3]};
    if (!geometry::Overlap(pose, shape, p, entry.Shape)) continue;
    Hit2D h;
    h.Entity = entry.Entity;
    h.Layer = entry.Layer;
    out.push_back(h);
  }
}

// ---- batch

int32_t PhysicsQueryBatch2D::AddOverlap(FPVector2 center, FP rotation, const Shape2D& shape, int32_t layerMask,
                                        int32_t options) {
  queries_->push_back(Query{false, center, {}, rotation, shape, layerMask, options});
  return Count() - 1;
}

int32_t PhysicsQueryBatch2D::AddLineCast(FPVector2 start, FPVector2 end, int32_t layerMask, int32_t options) {
  queries_->push_back(Query{true, start, end, {}, {}, layerMask, options});
  return Count() - 1;
}

void PhysicsQueryBatch2D::Run() {
  hits_->clear();
  starts_->assign(1, 0);
  for (const Query& q : *queries_) {
    if (q.IsCast) {
      physics_.LineCastAllInto(q.A, q.B, q.LayerMask, q.Options, *one_);
    } else {
      physics_.OverlapInto(q.A, q.Rotation, q.Shape, q.LayerMask, q.Options, *one_);
    }
    hits_->insert(hits_->end(), one_->begin(), one_->end());
    starts_->push_back(static_cast<int32_t>(hits_->size()));
  }
}

std::span<const Hit2D> PhysicsQueryBatch2D::Results(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) + 1 >= starts_->size()) return {};
  const auto from = static_cast<size_t>((*starts_)[static_cast<size_t>(index)]);
  const auto to = static_cast<size_t>((*starts_)[static_cast<size_t>(index) + 1]);
  return {hits_->data() + from, to - from};
}

}  // namespace simkit
