#pragma once
// A navigation mesh of a map: walkable triangles, each in a region (0 to 63). Region 0 is always
// walkable; a triangle of region r >= 1 only for a query whose region mask has bit r. Read-only once
// created (safe to query from any thread); every search is bounded by the mesh's size, so "no path"
// or "no point" is an answer, never a hang. All arithmetic is integer (FP), as in the step.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FP.h"
#include "FPVector2.h"
#include "RNGSession.h"
#include "Result.h"
#include "ValueTypes.h"

namespace simkit {

struct NavMeshTriangle {
  int32_t A = 0, B = 0, C = 0;  // vertex indices
  int32_t Region = 0;
};

class NavMesh {
 public:
  // Checks and builds a mesh: vertex indices in range, no triangle without area, no edge shared by
  // more than two triangles, regions in 0..63. Triangles are turned counter-clockwise. gridSize is
  // the cell edge, in units, of the mesh's lookup grid (<= 0: 8).
  static Result<NavMesh> Create(std::string name, std::vector<FPVector2> vertices, std::vector<NavMeshTriangle> triangles,
                                int32_t gridSize = 0);

  NavMesh() = default;

  const std::string& Name() const { return name_; }
  std::span<const FPVector2> Vertices() const { return vertices_; }
  std::span<const NavMeshTriangle> Triangles() const { return triangles_; }
  // The triangle across edge k (0: A-B, 1: B-C, 2: C-A) of triangle t, or -1.
  int32_t Neighbour(int32_t t, int32_t k) const { return neighbours_[static_cast<size_t>(t) * 3 + k]; }

  static bool IsWalkable(int32_t region, NavMeshRegionMask mask) {
    return region == 0 || (region > 0 && region < 64 && ((mask.Bits >> region) & 1) != 0);
  }

  // The point of the walkable mesh nearest to p (p itself when it lies on the mesh), with its
  // triangle; false when nothing is walkable. Ties go to the lower triangle index.
  bool FindNearestPoint(FPVector2 p, NavMeshRegionMask mask, FPVector2& point, int32_t* triangle = nullptr) const;

  // A point of the walkable mesh within `radius` of `center` (distance at most radius), uniform
  // over that area, drawn from `rng` (the frame's generator); false when the area is empty or no
  // draw landed within the radius after a bounded number of tries (8).
  bool FindRandomPointInRadius(FPVector2 center, FP radius, NavMeshRegionMask mask, RNGSession& rng, FPVector2& point) const;

  // Plans from start to target, both first moved to the nearest walkable point: A* over triangles
  // (cost between portal midpoints, heuristic the straight distance, ties by f, then g, then
  // triangle index), then the funnel through the portals. Writes the waypoints (without the start,
  // ending at the moved target) to `out` and returns their count; 0 when no path joins them.
  // A path with more waypoints than `out` holds keeps the first ones and sets `truncated`.
  int32_t FindPath(FPVector2 start, FPVector2 target, NavMeshRegionMask mask, std::span<FPVector2> out, bool& truncated) const;

 private:
  void CellRange(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
  // Visits the triangles filed in the cells that the box covers (a triangle may come more than once).
  template <class F>
  void ForCells(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, F&& fn) const;
  FPVector2 ClosestPointOn(int32_t t, FPVector2 p) const;
  bool Contains(int32_t t, FPVector2 p) const;
  // The same in 64-bit arithmetic, exact when the mesh and p are narrow (see NavMesh.cpp).
  template <class I>
  FPVector2 ClosestPointOnAs(int32_t t, FPVector2 p) const;
  template <class I>
  bool ContainsAs(int32_t t, FPVector2 p) const;
  bool NarrowFor(FPVector2 p) const;

  std::string name_;
  std::vector<FPVector2> vertices_;
  std::vector<NavMeshTriangle> triangles_;
  std::vector<int32_t> neighbours_;  // 3 per triangle
  std::vector<FP> areas_;            // per triangle, in square units
  // Per triangle, its bounding box in raw units: a nearest-point search skips a triangle whose box
  // is already farther than the best point found.
  struct Box {
    int64_t MinX, MinY, MaxX, MaxY;
  };
  std::vector<Box> boxes_;
  // Lookup grid over the mesh's bounds.
  int64_t originX_ = 0, originY_ = 0, cellRaw_ = 1;
  int32_t cellsX_ = 1, cellsY_ = 1;
  std::vector<int32_t> cellStart_, cellItems_;
  // Every vertex within kNarrowRaw of the origin on both axes.
  bool narrow_ = false;
};

}  // namespace simkit
