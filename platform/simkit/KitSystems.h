#pragma once
// The kit's own systems, at the head of every system list (numbers 0 to 3). Each is a real member
// of the list, with its bit and its turn in the tick; their work arrives with the layers they run:
// culling with the session's prediction area, physics and navigation with the 2D physics and the
// navigation mesh, prototypes with the asset database.
#include "SystemBase.h"

namespace simkit {

// Decides which entities the local peer simulates in predicted ticks; with no prediction area
// every entity is simulated.
class CullingSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "CullingSystem"; }
};

// Steps 2D bodies and raises trigger and collision signals; a match without bodies has nothing to step.
class PhysicsSystem2D final : public SystemBase {
 public:
  std::string_view Name() const override { return "PhysicsSystem2D"; }
};

// Moves navigation agents along their paths; a match without agents has nothing to move.
class NavigationSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "NavigationSystem"; }
};

// Creates the map's placed entities from their prototypes; a map without placed entities creates none.
class EntityPrototypeSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "EntityPrototypeSystem"; }
};

}  // namespace simkit
