#pragma once
// Helpers that several systems and the client share: the remaining counts that decide ranks, the
// showdown and the end of a match; the safe spawn search; the random permutation; the humans'
// average levels; the danger-zone damage; shield values; skill-event spec lists; and the angle and
// direction conversions (angles in radians, counter-clockwise, 0 pointing along +Y).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/simkit/FP.h"
#include "platform/simkit/FPVector2.h"
#include "platform/simkit/RNGSession.h"

namespace Sim {

class Frame;
class SkillEventSpec;

struct Utilities {
  // Characters with a Player or an NPC that are not dead, culled or not.
  static int32_t GetRemainCharacterCount(Frame& frame);
  // Players (humans and bots) whose character is not dead.
  static int32_t GetRemainPlayerCount(Frame& frame);
  // Stops the danger zone and the bots; every other system runs on.
  static void FinishGame(Frame& frame);
  // Damage of the n-th danger-zone tick in a row: 45 + 5 n.
  static int32_t GetDangerZoneDamage(int32_t n);
  // The first place free of walls and blockers (a circle of radius 1 against layers 11 and 16),
  // walking 5 units at a time from `position` toward the origin; the origin when the walk gets
  // there, blocked or not.
  static simkit::FPVector2 GetSafetyPosition(Frame& frame, simkit::FPVector2 position);
  // A permutation of 0 .. count-1: for each i, a[i] is swapped with a[rng.Next(i, count - i)]
  // (no draw when the bounds are equal). Not uniform; empty for count 0 or less.
  static std::vector<int32_t> GetRandomIndexes(simkit::RNGSession& rng, int32_t count);
  // The integer part of the human players' average pilot (robot) level; 1 when that is 0 or when
  // there are no humans.
  static int16_t GetPlayerPilotAverageLevel(Frame& frame);
  static int16_t GetPlayerRobotAverageLevel(Frame& frame);
  // 1 -> 250, 2 -> 500, 3 -> 1000, 4 -> 2000, any other level -> 0.
  static int32_t GetShieldValue(int32_t level);
  // The skill-event spec of each id, same length as `ids`; null for ids of 0 or less (and for an
  // id without a spec).
  static std::vector<const SkillEventSpec*> GetSkillEventSpecs(Frame& frame, std::span<const int32_t> ids);

  // The up vector (0, 1) turned by `angle`: (-sin, cos).
  static simkit::FPVector2 GetUp(simkit::FP angle);
  // GetUp(angle - pi/2) and GetUp(angle + pi/2), pi/2 being raw 102943.
  static simkit::FPVector2 GetRight(simkit::FP angle);
  static simkit::FPVector2 GetLeft(simkit::FP angle);
  // atan2(-v.X, v.Y): the angle whose up vector points along v (the inverse of GetUp).
  static simkit::FP GetAngle(simkit::FPVector2 v);
};

}  // namespace Sim
