#pragma once
// Exact-integer geometry of 2D shapes, used by the physics step and queries (not a public API).
//
// Positions are raw FP values (1/65536 units). A pose's Cos and Sin are raw FP values of its
// rotation (FPMath::Cos/Sin), so an unrotated pose (Cos 65536, Sin 0) is exact. Box-local
// coordinates are held in 128 bits with 32 fraction bits ("wide"), so no test rounds a position.
// Everything assumes coordinates and sizes below 2^20 units, far beyond any map.
#include <cstdint>

#include "FP.h"
#include "FPVector2.h"
#include "Shape2D.h"

namespace simkit::geometry {

using Wide = __int128;

struct Pose2D {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Cos = FP::RawOne;
  int64_t Sin = 0;

  static Pose2D Of(FPVector2 position, FP rotation);
  static Pose2D Unrotated(FPVector2 position) { return Pose2D{position.X.RawValue, position.Y.RawValue, FP::RawOne, 0}; }
};

// Axis-aligned bounds in raw units, inclusive.
struct Bounds2D {
  int64_t MinX, MinY, MaxX, MaxY;

  bool Overlaps(const Bounds2D& o) const { return MinX <= o.MaxX && o.MinX <= MaxX && MinY <= o.MaxY && o.MinY <= MaxY; }
};

// Bounds that contain the shape (a box's are one raw unit larger than its exact extent). Inline:
// every query and the step ask it of each candidate collider.
inline Bounds2D BoundsOf(const Pose2D& pose, const Shape2D& shape) {
  int64_t ex = 0, ey = 0;
  if (shape.Type == Shape2DType::Circle) {
    ex = ey = shape.Radius.RawValue > 0 ? shape.Radius.RawValue : 0;
  } else if (shape.Type == Shape2DType::Box) {
    const int64_t hx = shape.Extents.X.RawValue > 0 ? shape.Extents.X.RawValue : 0;
    const int64_t hy = shape.Extents.Y.RawValue > 0 ? shape.Extents.Y.RawValue : 0;
    const Wide c = pose.Cos < 0 ? -Wide{pose.Cos} : Wide{pose.Cos}, s = pose.Sin < 0 ? -Wide{pose.Sin} : Wide{pose.Sin};
    ex = static_cast<int64_t>((hx * c + hy * s) >> 16) + 1;
    ey = static_cast<int64_t>((hx * s + hy * c) >> 16) + 1;
  }
  return Bounds2D{pose.X - ex, pose.Y - ey, pose.X + ex, pose.Y + ey};
}
Bounds2D SegmentBounds(int64_t sx, int64_t sy, int64_t ex, int64_t ey);

// True when the shapes share at least one point (touching counts).
bool Overlap(const Pose2D& a, const Shape2D& sa, const Pose2D& b, const Shape2D& sb);

// Where the segment from s to e enters the closed shape: true with the entry fraction in [0, 1]
// (raw FP, rounded down). A segment ending on the surface enters it (fraction 1). A start strictly
// inside the shape is no entry; nor is a start on the surface moving outward or along it.
bool SegmentEntry(int64_t sx, int64_t sy, int64_t ex, int64_t ey, const Pose2D& pose, const Shape2D& shape, FP& fraction);

// When `body` penetrates `blocker` (touching is not penetration): true with the shortest push
// (raw) that separates it, rounded outward by a raw unit so the pair ends apart or touching.
bool Penetration(const Pose2D& body, const Shape2D& bodyShape, const Pose2D& blocker, const Shape2D& blockerShape,
                 int64_t& pushX, int64_t& pushY);

}  // namespace simkit::geometry
