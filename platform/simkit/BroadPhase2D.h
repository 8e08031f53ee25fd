#pragma once
// Uniform grid over a map's static colliders, built once when the map is loaded and read-only
// afterwards (safe to query from any thread).
//
// The grid covers the world rectangle [-WorldSizeX/2, WorldSizeX/2] x [-WorldSizeY/2, WorldSizeY/2]
// in square cells of GridSize units; a collider reaching outside the rectangle is filed in the
// border cells it is nearest to, so nothing is ever lost.
#include <cstdint>
#include <vector>

#include "PhysicsStaticCollider2D.h"
#include "ShapeGeometry2D.h"

namespace simkit {

class StaticBroadPhase2D {
 public:
  // gridSize <= 0 picks 8 units; a world size <= 0 is taken from the colliders' extent.
  StaticBroadPhase2D(const std::vector<StaticCollider2D>& colliders, int32_t worldSizeX, int32_t worldSizeY, int32_t gridSize);

  int32_t Count() const { return static_cast<int32_t>(poses_.size()); }
  const geometry::Pose2D& PoseOf(int32_t index) const { return poses_[static_cast<size_t>(index)]; }
  const geometry::Bounds2D& BoundsOf(int32_t index) const { return bounds_[static_cast<size_t>(index)]; }

  // Replaces `out` with the indices of the colliders whose bounds overlap `area`, ascending, each
  // once. `out` keeps its capacity, so a reused vector allocates nothing once warm.
  void Query(const geometry::Bounds2D& area, std::vector<int32_t>& out) const;

 private:
  void CellRange(const geometry::Bounds2D& area, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;

  std::vector<geometry::Pose2D> poses_;
  std::vector<geometry::Bounds2D> bounds_;
  int64_t originX_ = 0, originY_ = 0;  // raw, the world's lower-left corner
  int64_t cellRaw_ = 0;
  int cellShift_ = -1;  // log2 of cellRaw_ when it is a power of two: cells by shifting
  int32_t cellsX_ = 1, cellsY_ = 1;
  std::vector<int32_t> cellStart_;  // cellsX_ * cellsY_ + 1 offsets into cellItems_
  std::vector<int32_t> cellItems_;  // collider indices, ascending within a cell
};

}  // namespace simkit
