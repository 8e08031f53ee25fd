#pragma once
#include <cstdint>
#include <span>

#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "simulation/systems/SystemMainThread.h"

namespace simkit {
class Map;
struct Hit2D;
}  // namespace simkit

namespace Sim {

struct Character;

// Environment pass of every player and NPC character (culled ones left out, dead ones included):
// water, bush and building from one point query each, then the character's own timers: the
// forced-visibility countdown, the decay of the knockback impulse and the shield regeneration.
//
// The queries are issued together on the simulation's thread; the per-character work then runs as
// an array task of the context's scheduler (at most 32 slices over the entries, which live in the
// tick's scratch memory, in ascending entity order). Each entry reads its query's hits, the map's
// static colliders and the tick's delta time and writes only its own character, so the result is
// the same however the entries are spread over the workers.
class CharacterSystem final : public SystemMainThread {
 public:
  std::string_view Name() const override { return "CharacterSystem"; }
  void Update(Frame& f) override;

  // Query layers 4 (water), 10 (bushes) and 15 (buildings), and options 9 (map statics, triggers
  // included).
  static constexpr int32_t QueryLayerMask = (1 << 4) | (1 << 10) | (1 << 15);
  static constexpr int32_t QueryOptions = 9;

  // One character's step from its query hits (the work of one entry). `map` may be null.
  static void StepCharacter(Character& c, std::span<const simkit::Hit2D> hits, const simkit::Map* map, simkit::FP dt);
  // The knockback decay of one tick: the length m falls to (sqrt(m) - 16 dt)^2; an impulse whose
  // length does not measure above 0, or whose factor is not above 0, ends.
  static void DecayKnockback(Character& c, simkit::FP dt);
  // One tick of shield regeneration: the 3 s wait, then a step of MaxShield x 6553 / 65536 every 1 s.
  static void RegenerateShield(Character& c, simkit::FP dt);
};

}  // namespace Sim
