#include "BroadPhase2D.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace simkit {

namespace {

constexpr int32_t kDefaultGridSize = 8;
constexpr int32_t kMaxCellsPerAxis = 1024;

int32_t ClampCell(int64_t v, int32_t cells) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, cells - 1)); }

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

StaticBroadPhase2D::StaticBroadPhase2D(const std::vector<StaticCollider2D>& colliders, int32_t worldSizeX, int32_t worldSizeY,
                                       int32_t gridSize) {
  poses_.reserve(colliders.size());
  bounds_.reserve(colliders.size());
  int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const StaticCollider2D& c : colliders) {
    poses_.push_back(geometry::Pose2D::Of(c.Position, c.Rotation));
    bounds_.push_back(geometry::BoundsOf(poses_.back(), c.Shape));
    minX = std::min(minX, bounds_.back().MinX), minY = std::min(minY, bounds_.back().MinY);
    maxX = std::max(maxX, bounds_.back().MaxX), maxY = std::max(maxY, bounds_.back().MaxY);
  }
  const int32_t grid = gridSize > 0 ? gridSize : kDefaultGridSize;
  cellRaw_ = FP::FromInt(grid).RawValue;
  if (cellRaw_ > 0 && std::has_single_bit(static_cast<uint64_t>(cellRaw_))) cellShift_ = std::countr_zero(static_cast<uint64_t>(cellRaw_));
  // Width and height in raw units: the world's, or (without one) twice the largest extent from the origin.
  const int64_t width = worldSizeX > 0 ? FP::FromInt(worldSizeX).RawValue : 2 * std::max(-minX, maxX) + 1;
  const int64_t height = worldSizeY > 0 ? FP::FromInt(worldSizeY).RawValue : 2 * std::max(-minY, maxY) + 1;
  originX_ = -width / 2;
  originY_ = -height / 2;
  cellsX_ = static_cast<int32_t>(std::clamp<int64_t>((width + cellRaw_ - 1) / cellRaw_, 1, kMaxCellsPerAxis));
  cellsY_ = static_cast<int32_t>(std::clamp<int64_t>((height + cellRaw_ - 1) / cellRaw_, 1, kMaxCellsPerAxis));
  // Two passes: count per cell, then fill; colliders go in ascending index within each cell.
  std::vector<int32_t> counts(static_cast<size_t>(cellsX_) * cellsY_, 0);
  for (const geometry::Bounds2D& b : bounds_) {
    int32_t x0, y0, x1, y1;
    CellRange(b, x0, y0, x1, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ++counts[static_cast<size_t>(y) * cellsX_ + x];
  }
  cellStart_.assign(counts.size() + 1, 0);
  for (size_t i = 0; i < counts.size(); ++i) cellStart_[i + 1] = cellStart_[i] + counts[i];
  cellItems_.resize(static_cast<size_t>(cellStart_.back()));
  std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (int32_t i = 0; i < Count(); ++i) {
    int32_t x0, y0, x1, y1;
    CellRange(bounds_[static_cast<size_t>(i)], x0, y0, x1, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) cellItems_[static_cast<size_t>(fill[static_cast<size_t>(y) * cellsX_ + x]++)] = i;
  }
}

void StaticBroadPhase2D::CellRange(const geometry::Bounds2D& area, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  if (cellShift_ >= 0) {
    // An arithmetic shift is floor division by a power of two.
    x0 = ClampCell((area.MinX - originX_) >> cellShift_, cellsX_);
    x1 = ClampCell((area.MaxX - originX_) >> cellShift_, cellsX_);
    y0 = ClampCell((area.MinY - originY_) >> cellShift_, cellsY_);
    y1 = ClampCell((area.MaxY - originY_) >> cellShift_, cellsY_);
    return;
  }
  x0 = ClampCell(FloorDiv(area.MinX - originX_, cellRaw_), cellsX_);
  x1 = ClampCell(FloorDiv(area.MaxX - originX_, cellRaw_), cellsX_);
  y0 = ClampCell(FloorDiv(area.MinY - originY_, cellRaw_), cellsY_);
  y1 = ClampCell(FloorDiv(area.MaxY - originY_, cellRaw_), cellsY_);
}

void StaticBroadPhase2D::Query(const geometry::Bounds2D& area, std::vector<int32_t>& out) const {
  out.clear();
  if (poses_.empty()) return;
  int32_t x0, y0, x1, y1;
  CellRange(area, x0, y0, x1, y1);
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(y) * cellsX_ + x;
      for (int32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const int32_t i = cellItems_[static_cast<size_t>(k)];
        if (bounds_[static_cast<size_t>(i)].Overlaps(area)) out.push_back(i);
      }
    }
  }
  if (x0 != x1 || y0 != y1) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

}  // namespace simkit
