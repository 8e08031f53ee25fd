#include "NavMesh.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>
#include <utility>

#include "FPMath.h"

namespace simkit {

namespace {

using Wide = __int128;

constexpr int32_t kDefaultGridSize = 8;
constexpr int32_t kMaxCellsPerAxis = 1024;
constexpr int kRandomPointTries = 8;

// Point tests in I = Wide always hold; in I = int64_t they are exact when every point involved
// lies within kNarrowRaw of the origin on both axes: differences stay below 2^30 and products and
// their sums below 2^61.
constexpr int64_t kNarrowRaw = int64_t{1} << 29;

bool IsNarrow(FPVector2 p) {
  return p.X.RawValue > -kNarrowRaw && p.X.RawValue < kNarrowRaw && p.Y.RawValue > -kNarrowRaw && p.Y.RawValue < kNarrowRaw;
}

// Twice the signed area of (a, b, c), raw squared: positive when counter-clockwise.
template <class I>
I CrossAs(FPVector2 a, FPVector2 b, FPVector2 c) {
  return (I{b.X.RawValue} - a.X.RawValue) * (I{c.Y.RawValue} - a.Y.RawValue) -
         (I{b.Y.RawValue} - a.Y.RawValue) * (I{c.X.RawValue} - a.X.RawValue);
}
Wide Cross(FPVector2 a, FPVector2 b, FPVector2 c) { return CrossAs<Wide>(a, b, c); }

template <class I>
I Distance2As(FPVector2 a, FPVector2 b) {
  const I dx = I{a.X.RawValue} - b.X.RawValue, dy = I{a.Y.RawValue} - b.Y.RawValue;
  return dx * dx + dy * dy;
}
Wide Distance2(FPVector2 a, FPVector2 b) { return Distance2As<Wide>(a, b); }

FP Distance(FPVector2 a, FPVector2 b) {
  return FP::FromRaw(static_cast<int64_t>(FPMath::ISqrt128(static_cast<unsigned __int128>(Distance2(a, b)))));
}

// d * num / len2, truncated toward zero, for 0 <= num <= len2 (so the quotient's magnitude is at
// most |d|). When d and len2 fit 64 bits the unsigned 128-by-64 division of the hardware gives it
// (its quotient cannot overflow); anything wider takes the 128-bit division.
Wide ScaleBy(Wide d, Wide num, Wide len2) {
#if defined(__x86_64__)
  constexpr Wide kLimit = Wide{1} << 62;
  if (d > -kLimit && d < kLimit && len2 < kLimit) {
    const bool negative = d < 0;
    const auto product = static_cast<unsigned __int128>(negative ? -d : d) * static_cast<unsigned __int128>(num);
    auto low = static_cast<uint64_t>(product);
    auto high = static_cast<uint64_t>(product >> 64);
    const auto divisor = static_cast<uint64_t>(len2);
    // high < divisor: the product is at most |d| * len2, so the quotient fits 64 bits.
    __asm__("divq %[v]" : "+a"(low), "+d"(high) : [v] "r"(divisor) : "cc");
    const Wide q = static_cast<Wide>(low);
    return negative ? -q : q;
  }
#endif
  return d * num / len2;
}

// The point of segment [a, b] nearest to p.
template <class I>
FPVector2 ClosestOnSegment(FPVector2 a, FPVector2 b, FPVector2 p) {
  const I dx = I{b.X.RawValue} - a.X.RawValue, dy = I{b.Y.RawValue} - a.Y.RawValue;
  const I len2 = dx * dx + dy * dy;
  if (len2 == 0) return a;
  I num = (I{p.X.RawValue} - a.X.RawValue) * dx + (I{p.Y.RawValue} - a.Y.RawValue) * dy;
  num = std::clamp<I>(num, 0, len2);
  return {FP::FromRaw(static_cast<int64_t>(a.X.RawValue + ScaleBy(dx, num, len2))),
          FP::FromRaw(static_cast<int64_t>(a.Y.RawValue + ScaleBy(dy, num, len2)))};
}

FPVector2 Midpoint(FPVector2 a, FPVector2 b) {
  return {FP::FromRaw((a.X.RawValue + b.X.RawValue) / 2), FP::FromRaw((a.Y.RawValue + b.Y.RawValue) / 2)};
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

Result<NavMesh> NavMesh::Create(std::string name, std::vector<FPVector2> vertices, std::vector<NavMeshTriangle> triangles,
                                int32_t gridSize) {
  NavMesh mesh;
  mesh.name_ = std::move(name);
  const auto vertexCount = static_cast<int32_t>(vertices.size());
  std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>> edges;  // ordered: deterministic
  for (size_t t = 0; t < triangles.size(); ++t) {
    NavMeshTriangle& tri = triangles[t];
    const std::string where = "Triangles[" + std::to_string(t) + "]";
    for (int32_t v : {tri.A, tri.B, tri.C}) {
      if (v < 0 || v >= vertexCount) return Result<NavMesh>::Fail(where + ": vertex index " + std::to_string(v) + " out of range");
    }
    if (tri.Region < 0 || tri.Region > 63) return Result<NavMesh>::Fail(where + ": region must be 0 to 63");
    const Wide area2 = Cross(vertices[static_cast<size_t>(tri.A)], vertices[static_cast<size_t>(tri.B)],
                             vertices[static_cast<size_t>(tri.C)]);
    if (area2 == 0) return Result<NavMesh>::Fail(where + ": triangle has no area");
    if (area2 < 0) std::swap(tri.B, tri.C);
    const int32_t v[3] = {tri.A, tri.B, tri.C};
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t a = v[k], b = v[(k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back({static_cast<int32_t>(t), k});
    }
    const Wide area = (area2 < 0 ? -area2 : area2) >> 17;  // raw^2 / 2^16 = raw, halved
    mesh.areas_.push_back(FP::FromRaw(static_cast<int64_t>(area)));
  }
  mesh.neighbours_.assign(triangles.size() * 3, -1);
  for (const auto& [edge, sides] : edges) {
    if (sides.size() > 2)
      return Result<NavMesh>::Fail("Triangles: edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                                   " is shared by more than two triangles");
    if (sides.size() == 2) {
      mesh.neighbours_[static_cast<size_t>(sides[0].first) * 3 + sides[0].second] = sides[1].first;
      mesh.neighbours_[static_cast<size_t>(sides[1].first) * 3 + sides[1].second] = sides[0].first;
    }
  }
  mesh.vertices_ = std::move(vertices);
  mesh.triangles_ = std::move(triangles);
  mesh.narrow_ = std::all_of(mesh.vertices_.begin(), mesh.vertices_.end(), IsNarrow);

  // Lookup grid over the vertices' bounds.
  int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (size_t i = 0; i < mesh.vertices_.size(); ++i) {
    const FPVector2 p = mesh.vertices_[i];
    if (i == 0) minX = maxX = p.X.RawValue, minY = maxY = p.Y.RawValue;
    minX = std::min(minX, p.X.RawValue), maxX = std::max(maxX, p.X.RawValue);
    minY = std::min(minY, p.Y.RawValue), maxY = std::max(maxY, p.Y.RawValue);
  }
  mesh.cellRaw_ = FP::FromInt(gridSize > 0 ? gridSize : kDefaultGridSize).RawValue;
  mesh.originX_ = minX, mesh.originY_ = minY;
  mesh.cellsX_ = static_cast<int32_t>(std::clamp<int64_t>((maxX - minX) / mesh.cellRaw_ + 1, 1, kMaxCellsPerAxis));
  mesh.cellsY_ = static_cast<int32_t>(std::clamp<int64_t>((maxY - minY) / mesh.cellRaw_ + 1, 1, kMaxCellsPerAxis));
  std::vector<int32_t> counts(static_cast<size_t>(mesh.cellsX_) * mesh.cellsY_, 0);
  auto triangleCells = [&](int32_t t, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    const NavMeshTriangle& tri = mesh.triangles_[static_cast<size_t>(t)];
    const FPVector2 a = mesh.vertices_[static_cast<size_t>(tri.A)], b = mesh.vertices_[static_cast<size_t>(tri.B)],
                    c = mesh.vertices_[static_cast<size_t>(tri.C)];
    mesh.CellRange(std::min({a.X, b.X, c.X}).RawValue, std::min({a.Y, b.Y, c.Y}).RawValue, std::max({a.X, b.X, c.X}).RawValue,
                   std::max({a.Y, b.Y, c.Y}).RawValue, x0, y0, x1, y1);
  };
  const auto triangleCount = static_cast<int32_t>(mesh.triangles_.size());
  mesh.boxes_.reserve(mesh.triangles_.size());
  for (int32_t t = 0; t < triangleCount; ++t) {
    int32_t x0, y0, x1, y1;
    triangleCells(t, x0, y0, x1, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ++counts[static_cast<size_t>(y) * mesh.cellsX_ + x];
    const NavMeshTriangle& tri = mesh.triangles_[static_cast<size_t>(t)];
    const FPVector2 a = mesh.vertices_[static_cast<size_t>(tri.A)], b = mesh.vertices_[static_cast<size_t>(tri.B)],
                    c = mesh.vertices_[static_cast<size_t>(tri.C)];
    mesh.boxes_.push_back({std::min({a.X, b.X, c.X}).RawValue, std::min({a.Y, b.Y, c.Y}).RawValue,
                           std::max({a.X, b.X, c.X}).RawValue, std::max({a.Y, b.Y, c.Y}).RawValue});
  }
  mesh.cellStart_.assign(counts.size() + 1, 0);
  for (size_t i = 0; i < counts.size(); ++i) mesh.cellStart_[i + 1] = mesh.cellStart_[i] + counts[i];
  mesh.cellItems_.resize(static_cast<size_t>(mesh.cellStart_.back()));
  std::vector<int32_t> fill(mesh.cellStart_.begin(), mesh.cellStart_.end() - 1);
  for (int32_t t = 0; t < triangleCount; ++t) {
    int32_t x0, y0, x1, y1;
    triangleCells(t, x0, y0, x1, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) mesh.cellItems_[static_cast<size_t>(fill[static_cast<size_t>(y) * mesh.cellsX_ + x]++)] = t;
  }
  return mesh;
}

void NavMesh::CellRange(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, int32_t& x0, int32_t& y0, int32_t& x1,
                        int32_t& y1) const {
  // An arithmetic shift is floor division by a power of two.
  const int shift = std::has_single_bit(static_cast<uint64_t>(cellRaw_)) ? std::countr_zero(static_cast<uint64_t>(cellRaw_)) : -1;
  auto cell = [this, shift](int64_t v, int64_t origin, int32_t cells) {
    const int64_t at = shift >= 0 ? (v - origin) >> shift : FloorDiv(v - origin, cellRaw_);
    return static_cast<int32_t>(std::clamp<int64_t>(at, 0, cells - 1));
  };
  x0 = cell(minX, originX_, cellsX_), x1 = cell(maxX, originX_, cellsX_);
  y0 = cell(minY, originY_, cellsY_), y1 = cell(maxY, originY_, cellsY_);
}

template <class F>
void NavMesh::ForCells(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, F&& fn) const {
  int32_t x0, y0, x1, y1;
  CellRange(minX, minY, maxX, maxY, x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t c = static_cast<size_t>(y) * cellsX_ + x;
      for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) fn(cellItems_[static_cast<size_t>(k)]);
    }
}

bool NavMesh::NarrowFor(FPVector2 p) const { return narrow_ && IsNarrow(p); }

template <class I>
bool NavMesh::ContainsAs(int32_t t, FPVector2 p) const {
  const NavMeshTriangle& tri = triangles_[static_cast<size_t>(t)];
  const FPVector2 a = vertices_[static_cast<size_t>(tri.A)], b = vertices_[static_cast<size_t>(tri.B)],
                  c = vertices_[static_cast<size_t>(tri.C)];
  return CrossAs<I>(a, b, p) >= 0 && CrossAs<I>(b, c, p) >= 0 && CrossAs<I>(c, a, p) >= 0;
}

bool NavMesh::Contains(int32_t t, FPVector2 p) const {
  return NarrowFor(p) ? ContainsAs<int64_t>(t, p) : ContainsAs<Wide>(t, p);
}

// The points found on a narrow mesh's segments lie between the segments' ends, so narrow too.
template <class I>
FPVector2 NavMesh::ClosestPointOnAs(int32_t t, FPVector2 p) const {
  if (ContainsAs<I>(t, p)) return p;
  const NavMeshTriangle& tri = triangles_[static_cast<size_t>(t)];
  const FPVector2 v[3] = {vertices_[static_cast<size_t>(tri.A)], vertices_[static_cast<size_t>(tri.B)],
                          vertices_[static_cast<size_t>(tri.C)]};
  FPVector2 best = ClosestOnSegment<I>(v[0], v[1], p);
  I bestD = Distance2As<I>(best, p);
  for (int k = 1; k < 3; ++k) {
    const FPVector2 q = ClosestOnSegment<I>(v[k], v[(k + 1) % 3], p);
    const I d = Distance2As<I>(q, p);
    if (d < bestD) best = q, bestD = d;
  }
  return best;
}

FPVector2 NavMesh::ClosestPointOn(int32_t t, FPVector2 p) const {
  return NarrowFor(p) ? ClosestPointOnAs<int64_t>(t, p) : ClosestPointOnAs<Wide>(t, p);
}

bool NavMesh::FindNearestPoint(FPVector2 p, NavMeshRegionMask mask, FPVector2& point, int32_t* triangle) const {
  if (triangles_.empty()) return false;
  int32_t cx, cy, unused0, unused1;
  CellRange(p.X.RawValue, p.Y.RawValue, p.X.RawValue, p.Y.RawValue, cx, cy, unused0, unused1);
  int32_t bestT = -1;
  Wide bestD = 0;
  FPVector2 bestP;
  auto consider = [&](int32_t t) {
    if (!IsWalkable(triangles_[static_cast<size_t>(t)].Region, mask)) return;
    // The point found on a triangle lies inside its box (ClosestOnSegment rounds toward the
    // segment's start), so a box farther than the best cannot give a better point, nor a tie.
    if (bestT >= 0) {
      const Box& box = boxes_[static_cast<size_t>(t)];
      const Wide dx = p.X.RawValue < box.MinX ? Wide{box.MinX} - p.X.RawValue
                      : p.X.RawValue > box.MaxX ? Wide{p.X.RawValue} - box.MaxX : 0;
      const Wide dy = p.Y.RawValue < box.MinY ? Wide{box.MinY} - p.Y.RawValue
                      : p.Y.RawValue > box.MaxY ? Wide{p.Y.RawValue} - box.MaxY : 0;
      if (dx * dx + dy * dy > bestD) return;
    }
    const FPVector2 q = ClosestPointOn(t, p);
    const Wide d = Distance2(q, p);
    if (bestT < 0 || d < bestD || (d == bestD && t < bestT)) bestT = t, bestD = d, bestP = q;
  };
  // The best is the least (distance, triangle) of all considered, whatever their order: a
  // walkable triangle of p's own cell that holds p gives distance 0 at once, so that the boxes of
  // the others reject them.
  {
    const size_t c = static_cast<size_t>(cy) * cellsX_ + cx;
    const int64_t px = p.X.RawValue, py = p.Y.RawValue;
    for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
      const int32_t t = cellItems_[static_cast<size_t>(k)];
      const Box& box = boxes_[static_cast<size_t>(t)];
      if (px < box.MinX || px > box.MaxX || py < box.MinY || py > box.MaxY) continue;
      if (IsWalkable(triangles_[static_cast<size_t>(t)].Region, mask) && Contains(t, p)) consider(t);
    }
  }
  const int32_t maxRing = std::max(cellsX_, cellsY_);
  for (int32_t ring = 0; ring <= maxRing; ++ring) {
    // The cells at Chebyshev distance `ring` from (cx, cy).
    for (int32_t y = cy - ring; y <= cy + ring; ++y) {
      if (y < 0 || y >= cellsY_) continue;
      const bool edgeRow = y == cy - ring || y == cy + ring;
      for (int32_t x = cx - ring; x <= cx + ring; x += (edgeRow || ring == 0) ? 1 : 2 * ring) {
        if (x < 0 || x >= cellsX_) continue;
        const size_t c = static_cast<size_t>(y) * cellsX_ + x;
        for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) consider(cellItems_[static_cast<size_t>(k)]);
      }
    }
    // Anything not seen yet lies at least ring cells away.
    const Wide reach = Wide{cellRaw_} * ring;
    if (bestT >= 0 && bestD <= reach * reach) break;
  }
  if (bestT < 0) return false;
  point = bestP;
  if (triangle) *triangle = bestT;
  return true;
}

bool NavMesh::FindRandomPointInRadius(FPVector2 center, FP radius, NavMeshRegionMask mask, RNGSession& rng, FPVector2& point) const {
  if (radius.RawValue < 0 || triangles_.empty()) return false;
  const Wide r2 = Wide{radius.RawValue} * radius.RawValue;
  thread_local std::vector<int32_t> candidates;
  candidates.clear();
  const int64_t r = radius.RawValue;
  // The triangles within the radius, each once, in ascending index. Any such triangle is filed in
  // a cell of the circle's box, so the cells' triangles hold them all; when the box covers much of
  // the grid, all triangles in order are fewer to go through than the cells' (with repeats).
  int32_t x0, y0, x1, y1;
  CellRange(center.X.RawValue - r, center.Y.RawValue - r, center.X.RawValue + r, center.Y.RawValue + r, x0, y0, x1, y1);
  if (int64_t{x1 - x0 + 1} * (y1 - y0 + 1) * 4 >= int64_t{cellsX_} * cellsY_) {
    for (int32_t t = 0; t < static_cast<int32_t>(triangles_.size()); ++t) candidates.push_back(t);
  } else {
    ForCells(center.X.RawValue - r, center.Y.RawValue - r, center.X.RawValue + r, center.Y.RawValue + r,
             [&](int32_t t) { candidates.push_back(t); });
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  const bool narrow = NarrowFor(center);  // the boxes' corners are vertices: narrow too
  const auto within = [&](int32_t t) {
    if (!IsWalkable(triangles_[static_cast<size_t>(t)].Region, mask)) return false;
    // The point found on a triangle lies inside its box: a box beyond the radius is out, and a box
    // whose farthest corner is within it is in, without the exact test.
    const Box& box = boxes_[static_cast<size_t>(t)];
    const int64_t px = center.X.RawValue, py = center.Y.RawValue;
    if (narrow) {
      const int64_t dx = px < box.MinX ? box.MinX - px : px > box.MaxX ? px - box.MaxX : 0;
      const int64_t dy = py < box.MinY ? box.MinY - py : py > box.MaxY ? py - box.MaxY : 0;
      if (Wide{dx * dx + dy * dy} > r2) return false;
      const int64_t fx = std::max(px - box.MinX, box.MaxX - px), fy = std::max(py - box.MinY, box.MaxY - py);
      if (Wide{fx * fx + fy * fy} <= r2) return true;
      return Wide{Distance2As<int64_t>(ClosestPointOnAs<int64_t>(t, center), center)} <= r2;
    }
    const Wide dx = px < box.MinX ? Wide{box.MinX} - px : px > box.MaxX ? Wide{px} - box.MaxX : 0;
    const Wide dy = py < box.MinY ? Wide{box.MinY} - py : py > box.MaxY ? Wide{py} - box.MaxY : 0;
    if (dx * dx + dy * dy > r2) return false;
    const Wide fx = std::max(Wide{px} - box.MinX, Wide{box.MaxX} - px);
    const Wide fy = std::max(Wide{py} - box.MinY, Wide{box.MaxY} - py);
    if (fx * fx + fy * fy <= r2) return true;
    return Distance2(ClosestPointOn(t, center), center) <= r2;
  };
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [&](int32_t t) { return !within(t); }),
                   candidates.end());
  FP total;
  for (int32_t t : candidates) total += areas_[static_cast<size_t>(t)];
  if (total.RawValue <= 0) return false;
  for (int attempt = 0; attempt < kRandomPointTries; ++attempt) {
    const FP pick = rng.Next(FP{}, total);
    FP sum;
    int32_t chosen = candidates.back();
    for (int32_t t : candidates) {
      sum += areas_[static_cast<size_t>(t)];
      if (pick < sum) {
        chosen = t;
        break;
      }
    }
    FP u = rng.NextFP(), v = rng.NextFP();
    if (u + v > FPConst::_1) u = FPConst::_1 - u, v = FPConst::_1 - v;
    const NavMeshTriangle& tri = triangles_[static_cast<size_t>(chosen)];
    const FPVector2 a = vertices_[static_cast<size_t>(tri.A)], b = vertices_[static_cast<size_t>(tri.B)],
                    c = vertices_[static_cast<size_t>(tri.C)];
    const FPVector2 p = a + (b - a) * u + (c - a) * v;
    if (Distance2(p, center) <= r2) {
      point = p;
      return true;
    }
  }
  return false;
}

int32_t NavMesh::FindPath(FPVector2 start, FPVector2 target, NavMeshRegionMask mask, std::span<FPVector2> out,
                          bool& truncated) const {
  truncated = false;
  FPVector2 from, to;
  int32_t startT = -1, goalT = -1;
  if (!FindNearestPoint(start, mask, from, &startT) || !FindNearestPoint(target, mask, to, &goalT)) return 0;

  thread_local std::vector<int32_t> corridor;
  corridor.clear();
  if (startT == goalT) {
    corridor.push_back(startT);
  } else {
    // A* over triangles; a triangle's place is where the path enters it (its portal's midpoint).
    const size_t n = triangles_.size();
    // Per-triangle search state, reused across searches: an entry counts only when its stamp is
    // this search's, so nothing is cleared between searches.
    struct Node {
      uint32_t Stamp;
      uint8_t State;  // 1 open, 2 closed
      int32_t Parent;
      int64_t G;
      FPVector2 Place;
    };
    thread_local std::vector<Node> nodes;
    thread_local uint32_t stamp = 0;
    if (nodes.size() < n) nodes.resize(n, Node{0, 0, -1, 0, {}});
    if (++stamp == 0) {
      for (Node& node : nodes) node.Stamp = 0;
      stamp = 1;
    }
    auto node = [&](size_t i) -> Node& {
      Node& x = nodes[i];
      if (x.Stamp != stamp) x = Node{stamp, 0, -1, 0, {}};
      return x;
    };
    using Entry = std::tuple<int64_t, int64_t, int32_t>;  // f, g, triangle (raw FP)
    thread_local std::vector<Entry> open;
    open.clear();
    auto later = [](const Entry& a, const Entry& b) { return a > b; };  // min-heap on (f, g, triangle)
    node(static_cast<size_t>(startT)) = Node{stamp, 1, -1, 0, from};
    open.emplace_back(Distance(from, to).RawValue, 0, startT);
    bool found = false;
    for (size_t pops = 0; !open.empty() && pops <= 4 * n + 4; ++pops) {
      std::pop_heap(open.begin(), open.end(), later);
      const auto [f, gc, t] = open.back();
      open.pop_back();
      Node& current = node(static_cast<size_t>(t));
      if (current.State == 2 || gc != current.G) continue;  // stale entry
      if (t == goalT) {
        found = true;
        break;
      }
      current.State = 2;
      const FPVector2 here = current.Place;
      const NavMeshTriangle& tri = triangles_[static_cast<size_t>(t)];
      const int32_t v[3] = {tri.A, tri.B, tri.C};
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t nb = Neighbour(t, k);
        if (nb < 0) continue;
        const size_t ni = static_cast<size_t>(nb);
        if (!IsWalkable(triangles_[ni].Region, mask)) continue;
        Node& next = node(ni);
        if (next.State == 2) continue;
        const FPVector2 m = Midpoint(vertices_[static_cast<size_t>(v[k])], vertices_[static_cast<size_t>(v[(k + 1) % 3])]);
        int64_t ng = gc + Distance(here, m).RawValue;
        if (nb == goalT) ng += Distance(m, to).RawValue;  // the goal's cost includes the last leg
        if (next.State == 1 && ng >= next.G) continue;
        next.State = 1, next.G = ng, next.Parent = t, next.Place = m;
        const int64_t h = nb == goalT ? 0 : Distance(m, to).RawValue;
        open.emplace_back(ng + h, ng, nb);
        std::push_heap(open.begin(), open.end(), later);
      }
    }
    if (!found) return 0;
    for (int32_t t = goalT; t >= 0; t = node(static_cast<size_t>(t)).Parent) {
      corridor.push_back(t);
      if (corridor.size() > n) return 0;  // cannot happen with a consistent parent chain
    }
    std::reverse(corridor.begin(), corridor.end());
  }

  // Portals (left, right as seen walking the corridor), from the start point to the target.
  thread_local std::vector<std::pair<FPVector2, FPVector2>> portals;
  portals.clear();
  portals.push_back({from, from});
  for (size_t i = 0; i + 1 < corridor.size(); ++i) {
    const int32_t t = corridor[i];
    const NavMeshTriangle& tri = triangles_[static_cast<size_t>(t)];
    const int32_t v[3] = {tri.A, tri.B, tri.C};
    for (int32_t k = 0; k < 3; ++k) {
      if (Neighbour(t, k) != corridor[i + 1]) continue;
      // Leaving a counter-clockwise triangle through edge v[k] -> v[k+1]: v[k] is on the right.
      portals.push_back({vertices_[static_cast<size_t>(v[(k + 1) % 3])], vertices_[static_cast<size_t>(v[k])]});
      break;
    }
  }
  portals.push_back({to, to});

  // Funnel: the taut string through the portals. area2(a, b, c) > 0 when c lies right of a -> b.
  // A funnel side that still sits on the apex (a portal through the apex itself) bounds nothing.
  auto area2 = [](FPVector2 a, FPVector2 b, FPVector2 c) { return -Cross(a, b, c); };
  thread_local std::vector<FPVector2> path;
  path.clear();
  FPVector2 apex = from, left = from, right = from;
  size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
  size_t guard = portals.size() * portals.size() + 8;
  for (size_t i = 1; i < portals.size() && guard-- > 0; ++i) {
    const FPVector2 pl = portals[i].first, pr = portals[i].second;
    if (area2(apex, right, pr) <= 0) {
      if (apex == right || apex == left || area2(apex, left, pr) > 0) {
        right = pr, rightIndex = i;
      } else {
        if (path.empty() || !(path.back() == left)) path.push_back(left);
        apex = left, apexIndex = leftIndex;
        right = left = apex, rightIndex = leftIndex = apexIndex;
        i = apexIndex;
        continue;
      }
    }
    if (area2(apex, left, pl) >= 0) {
      if (apex == left || apex == right || area2(apex, right, pl) < 0) {
        left = pl, leftIndex = i;
      } else {
        if (path.empty() || !(path.back() == right)) path.push_back(right);
        apex = right, apexIndex = rightIndex;
        right = left = apex, rightIndex = leftIndex = apexIndex;
        i = apexIndex;
        continue;
      }
    }
  }
  if (path.empty() || !(path.back() == to)) path.push_back(to);
  if (!path.empty() && path.front() == from && path.size() > 1) path.erase(path.begin());

  const size_t count = std::min(path.size(), out.size());
  std::copy_n(path.begin(), count, out.begin());
  truncated = path.size() > out.size();
  return static_cast<int32_t>(count);
}

}  // namespace simkit
