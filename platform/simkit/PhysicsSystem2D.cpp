// The physics step of kit system 1. Per tick:
//   1. every body's transform moves by Velocity x DeltaTime (ascending entity index);
//   2. every body with a solid collider is pushed out, the shortest way, of each solid collider of
//      the blocking layers (11, 16) that its layer pairs with, statics by index then entities by
//      index, in at most kResolvePasses passes (a body wedged between blockers stops there);
//   3. the overlapping pairs are found on the resolved positions and compared with the pairs of
//      the previous step, kept in the frame; each new pair is a contact start, raised as a signal.
// The step never writes a velocity.
#include <algorithm>

#include "KitSystems.h"
#include "Physics2D.h"
#include "PhysicsCallbacks2D.h"
#include "PhysicsLayers.h"
#include "PhysicsQueryCore2D.h"
#include "PhysicsScene2D.h"
#include "PhysicsScratch.h"
#include "PhysicsSignals2D.h"
#include "Signal.h"

namespace simkit {

namespace {

using geometry::Bounds2D;
using geometry::Pose2D;

constexpr int kResolvePasses = 4;
// Contacts count colliders this close as touching (raw units). The push-out above leaves a body up
// to a raw unit clear of the blocker it was pushed out of; without the slop, a body pushed along
// by a blocker that asks for contacts (a train's head car) would never touch it.
constexpr int64_t kContactSlopRaw = 2;

Shape2D WithContactSlop(Shape2D shape) {
  const FP slop = FP::FromRaw(kContactSlopRaw);
  switch (shape.Type) {
    case Shape2DType::Point:
      return Shape2D::MakeCircle(slop);
    case Shape2DType::Circle:
      shape.Radius = shape.Radius + slop;
      return shape;
    case Shape2DType::Box:
      shape.Extents = {shape.Extents.X + slop, shape.Extents.Y + slop};
      return shape;
    default:
      return shape;
  }
}
constexpr int32_t kMinContactCapacity = 16;

// One entity collider as the contact search sees it after the movement.
struct ColliderEntry {
  EntityRef Entity;
  Pose2D Pose;
  Bounds2D Bounds;
  Shape2D Shape;
  int32_t Layer;
  bool IsTrigger;
  int32_t Callbacks;
};

struct Delivery {
  EntityRef Receiver;
  EntityRef Other;
  int32_t StaticIndex;
  bool Trigger;
};

// Order of the stored pairs and of the deliveries' "other" side: statics (by index) before
// entities (by index, then version).
int Compare(const PhysicsContact2D& a, const PhysicsContact2D& b) {
  auto key = [](const PhysicsContact2D& c) {
    const bool isStatic = c.StaticIndex >= 0;
    return std::tuple(c.Entity.Index, c.Entity.Version, isStatic ? 0 : 1, isStatic ? c.StaticIndex : c.Other.Index,
                      isStatic ? 0 : c.Other.Version);
  };
  const auto ka = key(a), kb = key(b);
  return ka < kb ? -1 : kb < ka ? 1 : 0;
}

PhysicsContact2D EntityPair(EntityRef a, EntityRef b) {
  PhysicsContact2D c{};
  c.StaticIndex = -1;
  if (b.Index < a.Index) std::swap(a, b);
  c.Entity = a;
  c.Other = b;
  return c;
}

PhysicsContact2D StaticPair(EntityRef a, int32_t staticIndex) {
  PhysicsContact2D c{};
  c.StaticIndex = staticIndex;
  c.Entity = a;
  return c;
}

void MoveBodies(Frame& frame, FP dt) {
  frame.ForEach<PhysicsBody2D>([&](EntityRef e, PhysicsBody2D& body) {
    if (Transform2D* t = frame.TryGet<Transform2D>(e)) t->Position += body.Velocity * dt;
  });
}

// A solid entity collider on a blocking layer as the push-out sees it. Only positions change while
// the bodies are resolved, so the collider, the transform's address and the rotation's cosine and
// sine are taken once; the position is read live, since a blocker may itself be a body resolved
// earlier in this pass.
struct BlockerEntry {
  EntityRef Entity;
  const Transform2D* Transform;
  Shape2D Shape;
  int32_t Layer;
  int64_t Cos, Sin;
  // The bounds can reject a pair before the exact test: only without rotated boxes, where they are
  // exact (plus a raw unit) in the same arithmetic as the push-out.
  bool AxisAligned;
};

bool IsAxisAligned(const Shape2D& shape, const Pose2D& pose) {
  return shape.Type != Shape2DType::Box || (pose.Cos == FP::RawOne && pose.Sin == 0);
}

void ResolveBlocking(Frame& frame, const Map* map) {
  ScratchVector<BlockerEntry> blockers;
  frame.ForEach<PhysicsCollider2D>([&](EntityRef e, PhysicsCollider2D& c) {
    if (c.IsTrigger || !physics_detail::LayerInMask(static_cast<int32_t>(PhysicsLayers::BlockingMask), c.Layer)) return;
    const Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!t) return;
    const Pose2D pose = physics_detail::PoseOf(*t, c.Shape);
    blockers->push_back({e, t, c.Shape, c.Layer, pose.Cos, pose.Sin, IsAxisAligned(c.Shape, pose)});
  });
  frame.ForEach<PhysicsBody2D>([&](EntityRef e, PhysicsBody2D&) {
    const PhysicsCollider2D* collider = frame.TryGet<PhysicsCollider2D>(e);
    Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!collider || !t || collider->IsTrigger) return;
    const auto blockMask = static_cast<int32_t>(PhysicsLayers::CollisionMask(frame, collider->Layer) & PhysicsLayers::BlockingMask);
    if (blockMask == 0) return;
    const Shape2D shape = collider->Shape;
    // The body's rotation does not change while it is pushed: its cosine and sine are taken once.
    const Pose2D turned = physics_detail::PoseOf(*t, shape);
    const bool bodyAligned = IsAxisAligned(shape, turned);
    auto poseNow = [&] { return Pose2D{t->Position.X.RawValue, t->Position.Y.RawValue, turned.Cos, turned.Sin}; };
    for (int pass = 0; pass < kResolvePasses; ++pass) {
      bool pushed = false;
      Pose2D pose = poseNow();
      const Bounds2D area = geometry::BoundsOf(pose, shape);
      auto pushOut = [&](const Pose2D& blockerPose, const Shape2D& blockerShape) {
        int64_t px = 0, py = 0;
        if (!geometry::Penetration(pose, shape, blockerPose, blockerShape, px, py)) return;
        t->Position += FPVector2{FP::FromRaw(px), FP::FromRaw(py)};
        pose = poseNow();
        pushed = true;
      };
      physics_detail::ForEachStatic(map, area, blockMask, QueryOptions::HitStatics,
                                    [&](int32_t, const StaticCollider2D& c, const Pose2D& p, const Bounds2D&) { pushOut(p, c.Shape); });
      for (const BlockerEntry& b : *blockers) {
        if (b.Entity == e || !physics_detail::LayerInMask(blockMask, b.Layer)) continue;
        const Pose2D blockerPose{b.Transform->Position.X.RawValue, b.Transform->Position.Y.RawValue, b.Cos, b.Sin};
        if (bodyAligned && b.AxisAligned &&
            !geometry::BoundsOf(pose, shape).Overlaps(geometry::BoundsOf(blockerPose, b.Shape)))
          continue;
        pushOut(blockerPose, b.Shape);
      }
      if (!pushed) break;
    }
  });
}

void FindPairs(Frame& frame, const Map* map, std::vector<ColliderEntry>& entries, std::vector<PhysicsContact2D>& pairs,
               std::vector<int32_t>& sweepOrder) {
  const bool anyCallbacks = frame.Count<PhysicsCallbacks2D>() > 0;
  if (!anyCallbacks) return;
  // A pair is tested from a side that asks for contacts, with that side's layers, so a collider
  // that asks for none and whose layer no asker's layers hold is in no pair: it is left out.
  int32_t askedLayers = 0;
  frame.ForEach<PhysicsCallbacks2D>([&](EntityRef e, PhysicsCallbacks2D& cb) {
    if (cb.Flags == 0) return;
    if (const PhysicsCollider2D* c = frame.TryGet<PhysicsCollider2D>(e))
      askedLayers |= static_cast<int32_t>(PhysicsLayers::CollisionMask(frame, c->Layer));
  });
  frame.ForEach<PhysicsCollider2D>([&](EntityRef e, PhysicsCollider2D& c) {
    const bool asked = physics_detail::LayerInMask(askedLayers, c.Layer);
    const PhysicsCallbacks2D* cb = frame.TryGet<PhysicsCallbacks2D>(e);
    const int32_t callbacks = cb ? cb->Flags : 0;
    if (!asked && callbacks == 0) return;
    const Transform2D* t = frame.TryGet<Transform2D>(e);
    if (!t || c.Shape.Type == Shape2DType::None) return;
    // Pairs are found from the sides that ask for contacts, so only theirs take the slop.
    // Built in place, field by field: a whole-record temporary copied in costs more than the rest.
    ColliderEntry& entry = entries.emplace_back();
    entry.Entity = e;
    entry.Pose = physics_detail::PoseOf(*t, c.Shape);
    entry.Shape = callbacks != 0 ? WithContactSlop(c.Shape) : c.Shape;
    entry.Layer = c.Layer;
    entry.IsTrigger = static_cast<bool>(c.IsTrigger);
    entry.Callbacks = callbacks;
    entry.Bounds = geometry::BoundsOf(entry.Pose, entry.Shape);
  });
  ScratchVector<int32_t> masks;
  masks->resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const ColliderEntry& a = entries[i];
    const auto mask =
        a.Callbacks == 0 ? 0 : static_cast<int32_t>(PhysicsLayers::CollisionMask(frame, a.Layer));
    (*masks)[i] = mask;
    if (mask == 0) continue;
    physics_detail::ForEachStatic(map, a.Bounds, mask, QueryOptions::HitStatics | QueryOptions::HitTriggers,
                                  [&](int32_t s, const StaticCollider2D& c, const Pose2D& p, const Bounds2D&) {
                                    if (geometry::Overlap(a.Pose, a.Shape, p, c.Shape)) pairs.push_back(StaticPair(a.Entity, s));
                                  });
  }
  // Entity pairs: a sweep over the entries by their bounds' left edge visits every two whose
  // bounds overlap on x. A pair is tested from the side that asks for contacts, with that side's
  // layers; of two askers, from the one earlier in index order. The pairs are sorted below, so
  // the sweep's order does not show.
  // Sorted by (left edge, entry) with the keys held beside the indices.
  struct Left {
    int64_t MinX;
    int64_t MaxX;
    int64_t MinY;
    int64_t MaxY;
    int32_t Index;
    int32_t Mask;  // the entry's contact layers (0: it asks for none)
  };
  // The entries in the last step's order first (the colliders barely move from one step to the
  // next, so it is nearly sorted), new ones after, then an insertion sort; one that would move
  // too much gives way to a full sort.
  ScratchVector<Left> byLeft;
  byLeft->reserve(entries.size());
  {
    ScratchVector<int32_t> entryOf;  // by entity index: entry + 1, 0 = none
    entryOf->assign(static_cast<size_t>(std::max(frame.EntityIndexBound(), 0)), 0);
    for (size_t i = 0; i < entries.size(); ++i) (*entryOf)[static_cast<size_t>(entries[i].Entity.Index)] = static_cast<int32_t>(i) + 1;
    auto take = [&](int32_t index) {
      if (index < 0 || static_cast<size_t>(index) >= entryOf->size() || (*entryOf)[static_cast<size_t>(index)] == 0) return;
      const auto i = static_cast<size_t>((*entryOf)[static_cast<size_t>(index)] - 1);
      (*entryOf)[static_cast<size_t>(index)] = 0;
      const Bounds2D& b = entries[i].Bounds;
      byLeft->push_back({b.MinX, b.MaxX, b.MinY, b.MaxY, static_cast<int32_t>(i), (*masks)[i]});
    };
    for (int32_t index : sweepOrder) take(index);
    for (const ColliderEntry& e : entries) take(e.Entity.Index);
  }
  const auto before = [](const Left& x, const Left& y) { return x.MinX != y.MinX ? x.MinX < y.MinX : x.Index < y.Index; };
  size_t moves = 0;
  const size_t budget = 8 * byLeft->size() + 64;
  for (size_t k = 1; k < byLeft->size() && moves <= budget; ++k) {
    const Left value = (*byLeft)[k];
    size_t at = k;
    for (; at > 0 && before(value, (*byLeft)[at - 1]) && moves <= budget; --at, ++moves) (*byLeft)[at] = (*byLeft)[at - 1];
    (*byLeft)[at] = value;
  }
  if (moves > budget) std::sort(byLeft->begin(), byLeft->end(), before);
  sweepOrder.clear();
  for (const Left& l : *byLeft) sweepOrder.push_back(entries[static_cast<size_t>(l.Index)].Entity.Index);
  // The sweep reads its own copy of the keys (the pair list it grows cannot alias them), and the
  // y test on those keys comes before any entry is touched: a pair that fails it would fail the
  // bounds test below.
  const Left* const sweep = byLeft->data();
  const size_t sweepCount = byLeft->size();
  for (size_t k = 0; k < sweepCount; ++k) {
    const Left& left = sweep[k];
    const auto p = static_cast<size_t>(left.Index);
    for (size_t m = k + 1; m < sweepCount; ++m) {
      const Left& other = sweep[m];
      if (other.MinX > left.MaxX) break;
      // Whichever side the pair is tested from, a mask of 0 skips it.
      if ((left.Mask | other.Mask) == 0 || other.MinY > left.MaxY || left.MinY > other.MaxY) continue;
      const auto q = static_cast<size_t>(other.Index);
      size_t i = std::min(p, q), j = std::max(p, q);
      if (entries[i].Callbacks == 0) std::swap(i, j);
      const int32_t mask = (*masks)[i];
      if (mask == 0) continue;
      const ColliderEntry& a = entries[i];
      const ColliderEntry& b = entries[j];
      if (!physics_detail::LayerInMask(mask, b.Layer) || !a.Bounds.Overlaps(b.Bounds)) continue;
      if (geometry::Overlap(a.Pose, a.Shape, b.Pose, b.Shape)) pairs.push_back(EntityPair(a.Entity, b.Entity));
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return Compare(x, y) < 0; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return Compare(x, y) == 0; }),
              pairs.end());
}

// Replaces the frame's stored pairs with `pairs`, growing the heap list when it is too small.
void StorePairs(Frame& frame, const std::vector<PhysicsContact2D>& pairs) {
  ListPtr<PhysicsContact2D> list = PhysicsScene2D::Contacts(frame);
  HeapList<PhysicsContact2D> view = frame.ResolveList(list);
  const auto needed = static_cast<int32_t>(pairs.size());
  if (list.IsNull() && needed == 0) return;
  if (list.IsNull() || view.Capacity() < needed) {
    const int32_t capacity = std::max({kMinContactCapacity, needed, view.Capacity() * 2});
    frame.FreeList(list);
    list = frame.AllocateList<PhysicsContact2D>(capacity);
    PhysicsScene2D::SetContacts(frame, list);
    view = frame.ResolveList(list);
  }
  view.Clear();
  for (const PhysicsContact2D& p : pairs) view.Add(p);
}

const ColliderEntry* FindEntry(const std::vector<ColliderEntry>& entries, EntityRef e) {
  auto it = std::lower_bound(entries.begin(), entries.end(), e.Index,
                             [](const ColliderEntry& x, int32_t index) { return x.Entity.Index < index; });
  return it != entries.end() && it->Entity == e ? &*it : nullptr;
}

void Deliver(Frame& frame, const Map* map, const std::vector<Delivery>& deliveries) {
  for (const Delivery& d : deliveries) {
    const PhysicsCollider2D* mine = frame.TryGet<PhysicsCollider2D>(d.Receiver);
    if (!mine) continue;  // destroyed, or its collider removed, by an earlier handler
    ContactInfo2D info;
    info.Entity = d.Receiver;
    if (d.StaticIndex >= 0) {
      info.StaticIndex = d.StaticIndex;
      info.IsStatic = true;
      info.OtherLayer = map->StaticColliders[static_cast<size_t>(d.StaticIndex)].Layer;
    } else {
      const PhysicsCollider2D* theirs = frame.TryGet<PhysicsCollider2D>(d.Other);
      if (!theirs) continue;
      info.Other = d.Other;
      info.OtherLayer = theirs->Layer;
    }
    if (!PhysicsLayers::Collides(frame, mine->Layer, info.OtherLayer)) continue;
    if (d.Trigger) {
      RaiseSignal(frame, &ISignalOnTriggerEnter2D::OnTriggerEnter2D, frame, info);
    } else {
      RaiseSignal(frame, &ISignalOnCollisionEnter2D::OnCollisionEnter2D, frame, info);
    }
  }
}

}  // namespace

void PhysicsSystem2D::Update(Frame& frame) {
  if (!physics_detail::KitComponentsRegistered()) return;
  const Map* map = FrameMap(frame);
  MoveBodies(frame, frame.DeltaTime());
  ResolveBlocking(frame, map);

  ScratchVector<ColliderEntry> entries;
  ScratchVector<PhysicsContact2D> pairs;
  FindPairs(frame, map, *entries, *pairs, sweepOrder_);

  // New pairs: in `pairs` (sorted) but not among the previous step's (sorted as stored).
  ScratchVector<Delivery> deliveries;
  {
    const HeapList<PhysicsContact2D> previous = frame.ResolveList(PhysicsScene2D::Contacts(frame));
    const PhysicsContact2D* old = previous.begin();
    const PhysicsContact2D* oldEnd = previous.end();
    for (const PhysicsContact2D& p : *pairs) {
      while (old != oldEnd && Compare(*old, p) < 0) ++old;
      if (old != oldEnd && Compare(*old, p) == 0) continue;
      const ColliderEntry* a = FindEntry(*entries, p.Entity);
      const ColliderEntry* b = p.StaticIndex >= 0 ? nullptr : FindEntry(*entries, p.Other);
      const bool trigger = a->IsTrigger || (b ? b->IsTrigger : map->StaticColliders[static_cast<size_t>(p.StaticIndex)].IsTrigger);
      const int32_t wanted = trigger ? PhysicsCallbackFlags::OnTriggerEnter : PhysicsCallbackFlags::OnCollisionEnter;
      if (a->Callbacks & wanted) deliveries->push_back({p.Entity, p.Other, p.StaticIndex, trigger});
      if (b && (b->Callbacks & wanted)) deliveries->push_back({p.Other, p.Entity, -1, trigger});
    }
  }
  StorePairs(frame, *pairs);
  std::sort(deliveries->begin(), deliveries->end(), [](const Delivery& x, const Delivery& y) {
    const bool xs = x.StaticIndex >= 0, ys = y.StaticIndex >= 0;
    return std::tuple(x.Receiver.Index, xs ? 0 : 1, xs ? x.StaticIndex : x.Other.Index) <
           std::tuple(y.Receiver.Index, ys ? 0 : 1, ys ? y.StaticIndex : y.Other.Index);
  });
  Deliver(frame, map, *deliveries);
}

}  // namespace simkit
