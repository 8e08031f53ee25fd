#pragma once
// Where the buff pass stands in one character's list while it runs a per-kind step. A step may
// damage, heal, revive or kill, and so remove entries of the same list (RemoveBuffAt reports each
// removal here) or free the list: the cursor keeps the pass on the entry it is working on.
#include <cstdint>

#include "platform/simkit/ValueTypes.h"

namespace Sim::Characters {

struct BuffPassCursor {
  simkit::Ptr List;      // the list being passed over
  int32_t Index = 0;     // the current entry's position (if removed: where it was)
  bool Removed = false;  // the current entry was removed by the step

  // A removal at `index` of `list`: entries above it moved down by one.
  void OnRemoved(simkit::Ptr list, int32_t index) {
    if (list != List) return;
    if (index < Index) {
      --Index;
    } else if (index == Index && !Removed) {
      Removed = true;
    }
  }
};

// The cursor of the pass running on this thread, or null outside the pass. The pass sets it around
// each step and clears it afterwards; it is never part of a frame.
BuffPassCursor*& ActiveBuffPassCursor();

}  // namespace Sim::Characters
