#include "ShapeGeometry2D.h"

#include <algorithm>

#include "FPMath.h"

namespace simkit::geometry {

namespace {

constexpr int kWideShift = 16;  // raw (16 fraction bits) to wide (32 fraction bits)

bool IsRound(const Shape2D& s) { return s.Type == Shape2DType::Point || s.Type == Shape2DType::Circle; }
int64_t RadiusOf(const Shape2D& s) { return s.Type == Shape2DType::Circle ? std::max<int64_t>(s.Radius.RawValue, 0) : 0; }
int64_t HalfX(const Shape2D& s) { return std::max<int64_t>(s.Extents.X.RawValue, 0); }
int64_t HalfY(const Shape2D& s) { return std::max<int64_t>(s.Extents.Y.RawValue, 0); }
Wide Abs(Wide v) { return v < 0 ? -v : v; }
Wide Clamp(Wide v, Wide lo, Wide hi) { return v < lo ? lo : v > hi ? hi : v; }
int Sign(Wide v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// v / 2^shift with the magnitude rounded up.
int64_t ShiftAway(Wide v, int shift) {
  const Wide m = Abs(v);
  const Wide q = (m + ((Wide{1} << shift) - 1)) >> shift;
  return static_cast<int64_t>(v < 0 ? -q : q);
}

// Ceiling of the square root.
uint64_t CeilSqrt(Wide v) {
  if (v <= 0) return 0;
  const auto u = static_cast<unsigned __int128>(v);
  uint64_t r = FPMath::ISqrt128(u);
  if (static_cast<unsigned __int128>(r) * r < u) ++r;
  return r;
}

// A raw world offset turned into the pose's frame, wide.
void ToLocal(const Pose2D& p, int64_t dx, int64_t dy, Wide& lx, Wide& ly) {
  lx = Wide{dx} * p.Cos + Wide{dy} * p.Sin;
  ly = Wide{dy} * p.Cos - Wide{dx} * p.Sin;
}

// A wide local offset turned back to a raw world offset, magnitudes rounded up.
void ToWorldAway(const Pose2D& p, Wide lx, Wide ly, int64_t& wx, int64_t& wy) {
  wx = ShiftAway(lx * p.Cos - ly * p.Sin, 2 * kWideShift);
  wy = ShiftAway(lx * p.Sin + ly * p.Cos, 2 * kWideShift);
}

bool RoundRound(int64_t ax, int64_t ay, int64_t ra, int64_t bx, int64_t by, int64_t rb) {
  const Wide dx = Wide{bx} - ax, dy = Wide{by} - ay, r = Wide{ra} + rb;
  return dx * dx + dy * dy <= r * r;
}

bool RoundBox(int64_t cx, int64_t cy, int64_t r, const Pose2D& box, int64_t hx, int64_t hy) {
  Wide lx, ly;
  ToLocal(box, cx - box.X, cy - box.Y, lx, ly);
  const Wide hxw = Wide{hx} << kWideShift, hyw = Wide{hy} << kWideShift;
  const Wide ex = lx - Clamp(lx, -hxw, hxw), ey = ly - Clamp(ly, -hyw, hyw);
  const Wide rw = Wide{r} << kWideShift;
  return ex * ex + ey * ey <= rw * rw;
}

// Half the length of the box's shadow on the unit axis (ux, uy), scale 2^48.
Wide ProjectedRadius(const Pose2D& p, int64_t hx, int64_t hy, int64_t ux, int64_t uy) {
  const Wide alongX = Abs(Wide{p.Cos} * ux + Wide{p.Sin} * uy);
  const Wide alongY = Abs(Wide{p.Cos} * uy - Wide{p.Sin} * ux);
  return Wide{hx} * alongX + Wide{hy} * alongY;
}

// Overlap of two boxes along each of their four axes, scale 2^48; false when an axis separates
// them. `minAxis` gets the first axis of least overlap, `minOverlap` that overlap.
bool BoxBoxAxes(const Pose2D& a, int64_t ahx, int64_t ahy, const Pose2D& b, int64_t bhx, int64_t bhy, int& minAxis,
                Wide& minOverlap, int64_t (&axes)[4][2]) {
  axes[0][0] = a.Cos, axes[0][1] = a.Sin;
  axes[1][0] = -a.Sin, axes[1][1] = a.Cos;
  axes[2][0] = b.Cos, axes[2][1] = b.Sin;
  axes[3][0] = -b.Sin, axes[3][1] = b.Cos;
  const Wide dx = Wide{b.X} - a.X, dy = Wide{b.Y} - a.Y;
  minAxis = -1;
  for (int i = 0; i < 4; ++i) {
    const int64_t ux = axes[i][0], uy = axes[i][1];
    const Wide distance = Abs(dx * ux + dy * uy) << kWideShift;
    const Wide overlap = ProjectedRadius(a, ahx, ahy, ux, uy) + ProjectedRadius(b, bhx, bhy, ux, uy) - distance;
    if (overlap < 0) return false;
    if (minAxis < 0 || overlap < minOverlap) minAxis = i, minOverlap = overlap;
  }
  return true;
}

// Push of a round body (centre c, radius r) out of a box, raw.
bool RoundOutOfBox(int64_t cx, int64_t cy, int64_t r, const Pose2D& box, int64_t hx, int64_t hy, int64_t& px, int64_t& py) {
  Wide lx, ly;
  ToLocal(box, cx - box.X, cy - box.Y, lx, ly);
  const Wide hxw = Wide{hx} << kWideShift, hyw = Wide{hy} << kWideShift, rw = Wide{r} << kWideShift;
  Wide pushX = 0, pushY = 0;
  if (Abs(lx) <= hxw && Abs(ly) <= hyw) {
    // The centre is inside: out through the nearest face.
    const Wide toX = hxw - Abs(lx), toY = hyw - Abs(ly);
    if (toX <= toY) {
      pushX = (lx < 0 ? -1 : 1) * (toX + rw);
    } else {
      pushY = (ly < 0 ? -1 : 1) * (toY + rw);
    }
  } else {
    const Wide ex = lx - Clamp(lx, -hxw, hxw), ey = ly - Clamp(ly, -hyw, hyw);
    const Wide d2 = ex * ex + ey * ey;
    if (d2 >= rw * rw) return false;
    const Wide d = static_cast<Wide>(FPMath::ISqrt128(static_cast<unsigned __int128>(d2)));
    if (d == 0) return false;  // cannot happen outside the box; kept for safety
    const Wide depth = rw - d;
    pushX = ex * depth / d;
    pushY = ey * depth / d;
  }
  ToWorldAway(box, pushX, pushY, px, py);
  px += Sign(px), py += Sign(py);
  return px != 0 || py != 0;
}

}  // namespace

Pose2D Pose2D::Of(FPVector2 position, FP rotation) {
  if (rotation.RawValue == 0) return Unrotated(position);
  return Pose2D{position.X.RawValue, position.Y.RawValue, FPMath::Cos(rotation).RawValue, FPMath::Sin(rotation).RawValue};
}

Bounds2D SegmentBounds(int64_t sx, int64_t sy, int64_t ex, int64_t ey) {
  return Bounds2D{std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
}

bool Overlap(const Pose2D& a, const Shape2D& sa, const Pose2D& b, const Shape2D& sb) {
  if (sa.Type == Shape2DType::None || sb.Type == Shape2DType::None) return false;
  if (IsRound(sa) && IsRound(sb)) return RoundRound(a.X, a.Y, RadiusOf(sa), b.X, b.Y, RadiusOf(sb));
  if (IsRound(sa)) return RoundBox(a.X, a.Y, RadiusOf(sa), b, HalfX(sb), HalfY(sb));
  if (IsRound(sb)) return RoundBox(b.X, b.Y, RadiusOf(sb), a, HalfX(sa), HalfY(sa));
  int axis;
  Wide overlap;
  int64_t axes[4][2];
  return BoxBoxAxes(a, HalfX(sa), HalfY(sa), b, HalfX(sb), HalfY(sb), axis, overlap, axes);
}

bool SegmentEntry(int64_t sx, int64_t sy, int64_t ex, int64_t ey, const Pose2D& pose, const Shape2D& shape, FP& fraction) {
  if (shape.Type == Shape2DType::None) return false;
  if (IsRound(shape)) {
    const Wide fx = Wide{sx} - pose.X, fy = Wide{sy} - pose.Y;
    const Wide dx = Wide{ex} - sx, dy = Wide{ey} - sy;
    const Wide r = RadiusOf(shape);
    const Wide a = dx * dx + dy * dy;
    if (a == 0) return false;
    const Wide b = fx * dx + fy * dy;
    const Wide c = fx * fx + fy * fy - r * r;
    if (c < 0) return false;  // starts inside
    if (c == 0) {
      if (b >= 0) return false;  // starts on the surface, leaving or grazing it
      fraction = FP::FromRaw(0);
      return true;
    }
    if (b >= 0) return false;  // moving away from the centre from outside
    if (-b >= a) {
      if (a + 2 * b + c > 0) return false;  // closest at the end, and the end is outside
    } else if (b * b - a * c < 0) {
      return false;
    }
    Wide num = -b - static_cast<Wide>(CeilSqrt(b * b - a * c));
    if (num < 0) num = 0;
    const Wide t = (num << 16) / a;
    fraction = FP::FromRaw(static_cast<int64_t>(std::min<Wide>(t, FP::RawOne)));
    return true;
  }
  // Box: slabs in the box's frame, entry and exit held as exact fractions num / den (den > 0).
  Wide s[2], d[2];
  ToLocal(pose, sx - pose.X, sy - pose.Y, s[0], s[1]);
  ToLocal(pose, ex - sx, ey - sy, d[0], d[1]);
  const Wide h[2] = {Wide{HalfX(shape)} << kWideShift, Wide{HalfY(shape)} << kWideShift};
  if (Abs(s[0]) < h[0] && Abs(s[1]) < h[1]) return false;  // starts inside
  bool hasEnter = false, hasExit = false;
  Wide enterN = 0, enterD = 1, exitN = 0, exitD = 1;
  for (int i = 0; i < 2; ++i) {
    if (d[i] == 0) {
      if (s[i] < -h[i] || s[i] > h[i]) return false;
      continue;
    }
    Wide en, ex2, den;
    if (d[i] > 0) {
      en = -h[i] - s[i], ex2 = h[i] - s[i], den = d[i];
    } else {
      en = s[i] - h[i], ex2 = s[i] + h[i], den = -d[i];
    }
    if (!hasEnter || en * enterD > enterN * den) enterN = en, enterD = den, hasEnter = true;
    if (!hasExit || ex2 * exitD < exitN * den) exitN = ex2, exitD = den, hasExit = true;
  }
  if (!hasEnter) return false;  // on the surface, moving along it (or not moving)
  if (enterN < 0 || enterN > enterD) return false;
  if (enterN * exitD > exitN * enterD) return false;
  if (enterN == 0) {
    // Starting on the surface: an entry only when the segment goes inside, not along it.
    if (!(exitN * enterD > enterN * exitD)) return false;
  }
  fraction = FP::FromRaw(static_cast<int64_t>((enterN << 16) / enterD));
  return true;
}

bool Penetration(const Pose2D& body, const Shape2D& bodyShape, const Pose2D& blocker, const Shape2D& blockerShape,
                 int64_t& pushX, int64_t& pushY) {
  if (bodyShape.Type == Shape2DType::None || blockerShape.Type == Shape2DType::None) return false;
  if (IsRound(bodyShape) && IsRound(blockerShape)) {
    const Wide vx = Wide{body.X} - blocker.X, vy = Wide{body.Y} - blocker.Y;
    const Wide sum = Wide{RadiusOf(bodyShape)} + RadiusOf(blockerShape);
    const Wide d2 = vx * vx + vy * vy;
    if (d2 >= sum * sum) return false;
    const Wide d = static_cast<Wide>(FPMath::ISqrt128(static_cast<unsigned __int128>(d2)));
    if (d == 0) {
      pushX = 0, pushY = static_cast<int64_t>(sum) + 1;  // concentric: out along +Y
      return true;
    }
    const Wide depth = sum - d;
    pushX = static_cast<int64_t>(vx * depth / d), pushY = static_cast<int64_t>(vy * depth / d);
    pushX += Sign(vx), pushY += Sign(vy);
    return true;
  }
  if (IsRound(bodyShape))
    return RoundOutOfBox(body.X, body.Y, RadiusOf(bodyShape), blocker, HalfX(blockerShape), HalfY(blockerShape), pushX, pushY);
  if (IsRound(blockerShape)) {
    // The box body leaves the round blocker the way the blocker would leave the box, reversed.
    if (!RoundOutOfBox(blocker.X, blocker.Y, RadiusOf(blockerShape), body, HalfX(bodyShape), HalfY(bodyShape), pushX, pushY))
      return false;
    pushX = -pushX, pushY = -pushY;
    return true;
  }
  int axis;
  Wide overlap;
  int64_t axes[4][2];
  if (!BoxBoxAxes(body, HalfX(bodyShape), HalfY(bodyShape), blocker, HalfX(blockerShape), HalfY(blockerShape), axis, overlap,
                  axes) ||
      overlap == 0)
    return false;
  const int64_t ux = axes[axis][0], uy = axes[axis][1];
  const Wide side = (Wide{body.X} - blocker.X) * ux + (Wide{body.Y} - blocker.Y) * uy;
  const int dir = side < 0 ? -1 : 1;
  pushX = ShiftAway(dir * overlap * ux, 48);
  pushY = ShiftAway(dir * overlap * uy, 48);
  pushX += Sign(pushX), pushY += Sign(pushY);
  return true;
}

}  // namespace simkit::geometry
