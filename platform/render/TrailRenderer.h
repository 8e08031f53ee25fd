#pragma once
// A trail behind a moving object: the points it has left, dropped by Clear (a pooled projectile
// that starts a new flight must not draw a line from where its last flight ended).
#include <cstdint>
#include <vector>

#include "Renderer.h"
#include "platform/engine/Vector3.h"

namespace render {

class TrailRenderer : public Renderer {
 public:
  float Time = 0.5f;  // seconds a point stays
  bool Emitting = true;

  void AddPosition(engine::Vector3 position) {
    if (Emitting) positions_.push_back(position);
  }
  const std::vector<engine::Vector3>& Positions() const { return positions_; }
  int32_t PositionCount() const { return static_cast<int32_t>(positions_.size()); }
  void Clear() {
    positions_.clear();
    ++Clears;
  }

  int32_t Clears = 0;

 private:
  std::vector<engine::Vector3> positions_;
};

}  // namespace render
