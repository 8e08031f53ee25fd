#pragma once
#include <string_view>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/PhysicsSignals2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Projectile.h"
#include "simulation/systems/SystemMainThread.h"

namespace Sim {

// Straight and lobbed shots: flight, hits, landing.
//
// Straight shots (Projectile) fly at their velocity until their time runs out; their trigger
// collider's contacts apply the stored actions to the characters they meet (on behalf of the
// shooter), and stop them at walls (map statics on layer 11), head cars and doors. A shot that
// penetrates characters remembers the ones it hit in Projectile::Entities (5 at most).
// Lobbed shots (CurveProjectile) fly until their time is over, then act on the characters within
// their radius, or lay the shooter's mine (ExtraType BomberSkill).
class ProjectileSystem final : public SystemMainThread, public simkit::ISignalOnTriggerEnter2D {
 public:
  std::string_view Name() const override { return "ProjectileSystem"; }
  void Update(Frame& f) override;
  void OnTriggerEnter2D(simkit::Frame& frame, const simkit::TriggerInfo2D& info) override;

  // The hit effect of the projectile view `prefabName` (none for a name without one) for `entity`,
  // at the transform's position and rotation.
  static void EffectEvent(Frame& f, simkit::EntityRef entity, std::string_view prefabName,
                          const simkit::Transform2D& transform);
  // Whether the shot may act on `target`: never on its shooter; always for a shot that does not
  // penetrate; otherwise once per target (recorded in Entities), for 5 targets at most.
  static bool TryHitTarget(Projectile& projectile, PenetrateType penetrateType, simkit::EntityRef target);

 private:
  void UpdateStraight(Frame& f);
  void UpdateLobbed(Frame& f);
  static void Land(Frame& f, simkit::EntityRef entity);

  // The entities of a pass, taken before it starts (scratch, reused; not match state).
  std::vector<simkit::EntityRef> entities_;
};

}  // namespace Sim
