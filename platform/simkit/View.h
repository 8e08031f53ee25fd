#pragma once
// The kit's view component: which view template shows the entity on the client, and which frame
// that view reads. The template is held as the id of its path (AssetIdOfPath of "Prefabs/..."),
// since a frame holds no text; the entity's prototype keeps the path itself (View_Prototype), and
// the client's view updater finds it there. An entity without the component has no view.
#include <cstdint>

#include "Record.h"

namespace simkit {

// Verified: the view reads the verified frame (what every peer agrees on, a few ticks late);
// Predicted: it reads the predicted frame (the local player's present, corrected after rollbacks).
enum class ViewBindMode : int32_t { Verified = 0, Predicted = 1 };

#define SIMKIT_VIEW_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, uint64_t, Template)                \
  FIELD(8, ::simkit::ViewBindMode, BindMode)  \
  GAP(12, 4)
struct View {
  SIMKIT_RECORD(View, SIMKIT_VIEW_FIELDS, 16, 251)
};
SIMKIT_CHECK_LAYOUT(View);

}  // namespace simkit
