#pragma once
// What the layers above the frame register with a match so that the session's restores and the
// kit's culling work without the kit knowing those layers:
//   - Position: where an entity stands, for culling (the 2D physics layer answers it from its
//     transform component); an entity without a position is never culled.
//   - OnRestore: called after a frame's state was replaced by another's (a rollback to the verified
//     frame, a sync-test reload), to restore or rebuild what a layer derives from the frame and
//     keeps outside its block (the broad phase, last tick's contact pairs, navigation paths).
//   - Culling: set by the session around each tick it simulates; the culling system reads it.
#include <functional>
#include <vector>

#include "EntityRef.h"
#include "FP.h"
#include "FPVector2.h"

namespace simkit {

class Frame;

struct CullingState {
  // True only while the session simulates a predicted tick with a prediction area set.
  bool Active = false;
  FPVector2 Center;
  FP Radius;
};

struct FrameHooks {
  using PositionFn = std::function<bool(const Frame& frame, EntityRef entity, FPVector2& position)>;
  using RestoreFn = std::function<void(Frame& restored, const Frame& source)>;

  PositionFn Position;
  std::vector<RestoreFn> OnRestore;
  CullingState Culling;

  // Copies `source` over `target` and runs every restore callback in registration order.
  void Restore(Frame& target, const Frame& source) const;
};

}  // namespace simkit
