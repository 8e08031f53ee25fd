#pragma once
#include <cstdint>
#include <vector>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "simulation/model/Enums.h"
#include "simulation/specs/NPCSpec.h"
#include "simulation/systems/SystemMainThread.h"

namespace simkit {
class NavMesh;
}

namespace Sim {

// Monsters: placement at the start of a Solo match, then each tick roaming around their home on
// the navigation mesh, following the nearest visible player within their search range and acting
// with their skill (a shield monster shields itself when hurt instead). Their drops on death are
// the item system's. A match without content places nothing.
class NPCSystem final : public SystemMainThread {
 public:
  static constexpr const char* prototype = "Resources/DB/NPC|EntityPrototype";
  static constexpr int32_t buffCapacity = 4;
  // Shots start this far ahead of the monster (1.3).
  static constexpr simkit::FP projectileOffset = simkit::FP::FromRaw(85196);
  // A following monster stops while its next waypoint is this close (world units, unscaled).
  static constexpr simkit::FP keepOffDistance = simkit::FP::FromInt(6);
  // Under this distance a target point counts as reached.
  static constexpr simkit::FP arrivalDistance = simkit::FP::FromInt(1);
  // A target lost from sight is looked for this much further along the way.
  static constexpr simkit::FP lostSightOvershoot = simkit::FP::FromInt(2);
  // A shield monster acts below this fraction of its MaxHP (0.9, out of 65536).
  static constexpr int64_t shieldTriggerFraction = 58977;
  static constexpr int32_t wallLayerMask = 1 << 11;
  // Rotation follows the heading by this factor times the tick length.
  static constexpr simkit::FP turnRate = simkit::FP::FromInt(20);
  // Tries at a new roaming point; when none lands on the mesh the monster keeps its target.
  static constexpr int32_t roamDrawTries = 4;

  std::string_view Name() const override { return "NPCSystem"; }
  void OnInit(Frame& f) override;
  void Update(Frame& f) override;

  // How long an action lasts, and the delay to its shot (seconds; 0 for an unknown type).
  static simkit::FP GetStateTime(NPCType type);
  static simkit::FP GetActionTime(NPCType type);
  // A monster of the list row at `at`, home and target there, its levels drawn from the frame's
  // generator (pilot power, robot power, shield). A missing skill is a data error.
  static simkit::EntityRef CreateNPC(Frame& f, const NPCSpec::Item& row, simkit::FPVector2 at);

 private:
  void UpdateNPC(Frame& f, simkit::EntityRef e, const simkit::NavMesh* mesh, int32_t n);

  // Scratch, reused; not match state.
  std::vector<simkit::EntityRef> entities_;
};

}  // namespace Sim
