#pragma once
// What the physics keeps in the frame between steps, inside the globals' physics settings words:
//   word 0        the heap list of overlapping pairs (PhysicsContact2D), 0 = none yet
//   word 1        bit 0: words 2..17 hold a matrix set by the rules (else the default applies)
//   words 2..17   the layer matrix, 32 masks of 32 bits, two per word (even layer in the low half)
// Everything else the physics uses (grids, query scratch) is rebuilt from the frame.
#include <cstdint>

#include "EntityRef.h"
#include "Frame.h"
#include "HeapList.h"
#include "Record.h"
#include "ValueTypes.h"

namespace simkit {

// A pair of colliders that overlapped after the last step and that a side asks callbacks for.
// Entity is the lower-indexed entity; Other the second entity, or none with StaticIndex >= 0 for a
// map static. The list is kept sorted by (Entity index, statics first, Other index / StaticIndex).
#define SIMKIT_PHYSICSCONTACT2D_FIELDS(FIELD, ARRAY, GAP) \
  FIELD(0, int32_t, StaticIndex)                          \
  GAP(4, 4)                                               \
  FIELD(8, ::simkit::EntityRef, Entity)                   \
  FIELD(16, ::simkit::EntityRef, Other)
struct PhysicsContact2D {
  SIMKIT_RECORD(PhysicsContact2D, SIMKIT_PHYSICSCONTACT2D_FIELDS, 24, 241)
};
SIMKIT_CHECK_LAYOUT(PhysicsContact2D);

namespace PhysicsScene2D {

inline PhysicsSceneSettings& Settings(Frame& frame) {
  const int32_t offset = frame.Layout().Globals.PhysicsSettings;
  if (offset < 0) throw SimulationError("the globals record lacks the physics settings");
  return *reinterpret_cast<PhysicsSceneSettings*>(frame.GlobalsData() + offset);
}
inline const PhysicsSceneSettings& Settings(const Frame& frame) { return Settings(const_cast<Frame&>(frame)); }

inline ListPtr<PhysicsContact2D> Contacts(const Frame& frame) {
  return ListPtr<PhysicsContact2D>{Ptr{static_cast<int32_t>(Settings(frame).Words[0])}};
}
inline void SetContacts(Frame& frame, ListPtr<PhysicsContact2D> list) { Settings(frame).Words[0] = list.Value.Offset; }

}  // namespace PhysicsScene2D
}  // namespace simkit
