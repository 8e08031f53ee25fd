#pragma once
// The kit's own systems, at the head of every system list (numbers 0 to 3). Each is a real member
// of the list, with its bit and its turn in the tick; their work arrives with the layers they run:
// culling with the session's prediction area, physics and navigation with the 2D physics and the
// navigation mesh, prototypes with the asset database.
#include <cstdint>
#include <vector>

#include "CullingSystem.h"
#include "SystemBase.h"

namespace simkit {

// CullingSystem (CullingSystem.h) decides which entities the local peer simulates in predicted
// ticks; with no prediction area every entity is simulated.

// One physics step per tick (PhysicsSystem2D.cpp): moves every body by its velocity, pushes it out
// of the blockers it overlaps, finds the contacts that started and raises their trigger and
// collision signals (PhysicsSignals2D.h) before the game's systems run. A match without bodies
// and colliders has nothing to step.
class PhysicsSystem2D final : public SystemBase {
 public:
  std::string_view Name() const override { return "PhysicsSystem2D"; }
  void Update(Frame& frame) override;

 private:
  // Entity indices in the contact sweep's last order: the next step's sort starts from it (the
  // order sorted into is total, so where it starts does not show). Not match state.
  std::vector<int32_t> sweepOrder_;
};

// Advances each path finder's current waypoint once its entity is within reach of it
// (NavigationSystem.cpp); it never moves a body or sets a velocity. A match without path finders
// has nothing to advance.
class NavigationSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "NavigationSystem"; }
  void Update(Frame& frame) override;
};

// Creates the map's placed entities from their prototypes at start-up, when the frame names a map
// that the match's asset database holds; a map without placed entities creates none.
class EntityPrototypeSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "EntityPrototypeSystem"; }
  void OnInit(Frame& frame) override;
};

}  // namespace simkit
