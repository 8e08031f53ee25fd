#pragma once
#include <string_view>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/PhysicsSignals2D.h"
#include "simulation/model/Enums.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Bomber mines and revive bombs (SubObject): each counts its LifeTime down and explodes when it
// runs out, acting on the characters around it on behalf of its owner. A mine also explodes when a
// character other than its owner touches it; a revive bomb only on time.
class SubObjectSystem final : public SystemMainThread, public simkit::ISignalOnTriggerEnter2D {
 public:
  std::string_view Name() const override { return "SubObjectSystem"; }
  void Update(Frame& f) override;
  void OnTriggerEnter2D(simkit::Frame& frame, const simkit::TriggerInfo2D& info) override;

  // The blast of `subObject` set off by `character` (its owner when the time ran out, the one who
  // stepped on it otherwise): a mine's explosion effect for that character, then the sub-object's
  // actions on every character but the owner within the blast radius. Does not destroy it.
  static void Explosion(Frame& f, simkit::EntityRef character, simkit::EntityRef subObject, SubObjectType type);

  static constexpr int32_t MineRadiusMeters = 3;
  static constexpr int32_t ReviveBombRadiusMeters = 8;

 private:
  // The sub-objects of a pass, taken before it starts (scratch, reused; not match state).
  std::vector<simkit::EntityRef> entities_;
};

}  // namespace Sim
