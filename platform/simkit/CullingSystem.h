#pragma once
// System 0 of every list: in predicted ticks with a prediction area, marks each cullable entity
// whose position lies outside the area as culled and every other entity as not culled; the rules
// skip culled entities, so the local peer spends its prediction on what it shows. In verified ticks
// and without an area it does nothing, and verified frames never hold culled entities. Positions
// come from the match's FrameHooks::Position; an entity without one is never culled.
#include "SystemBase.h"

namespace simkit {

class CullingSystem final : public SystemBase {
 public:
  std::string_view Name() const override { return "CullingSystem"; }
  void Update(Frame& frame) override;
};

}  // namespace simkit
