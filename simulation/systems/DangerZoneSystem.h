#pragma once
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// The closing danger zone of a Solo match: a circle (DangerZoneCenter, DangerZoneRadius in the
// globals) that shrinks every tick, and every 0.5 s hurts each player and NPC outside it, by
// 45 + 5 n for its n-th tick outside in a row, without a source (shields do not help).
class DangerZoneSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "DangerZoneSystem"; }
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // Seconds between damage ticks.
  static constexpr simkit::FP damageTick = simkit::FP::FromRaw(32768);

 private:
  // The characters of a damage tick, taken before it starts (scratch, reused; not match state).
  std::vector<simkit::EntityRef> characters_;
};

}  // namespace Sim
