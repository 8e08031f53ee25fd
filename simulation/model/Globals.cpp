#include "simulation/model/Globals.h"

#include <cstddef>

namespace Sim {

simkit::GlobalsLayout GlobalsLayoutOf() {
  simkit::GlobalsLayout layout;
  layout.Size = sizeof(_globals_);
  layout.Map = offsetof(_globals_, Map);
  layout.DeltaTime = offsetof(_globals_, DeltaTime);
  layout.NavMeshRegions = offsetof(_globals_, NavMeshRegions);
  layout.RngSession = offsetof(_globals_, RngSession);
  layout.FrameMetaData = offsetof(_globals_, FrameMetaData);
  layout.Systems = offsetof(_globals_, Systems);
  layout.PhysicsSettings = offsetof(_globals_, PhysicsSettings);
  layout.Serialize = [](void* globals, simkit::FrameSerializer& s) {
    _globals_::Serialize(*static_cast<_globals_*>(globals), s);
  };
  return layout;
}

}  // namespace Sim
