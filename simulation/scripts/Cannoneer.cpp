/*
 * Plays the Cannoneer's two timelines: a single shot in RobotAttack and a two-leg charge in
 * RobotSkill. The script object keeps no progress of its own; each tick is the span from
 * previousMs to currentMs, and the player's fire state picks the branch. The charge steers by the
 * player's FireStateAngle, which the turn rewrites and the velocity step then reads, so the turn
 * has to come first.
 */
#include "platform/simkit/PhysicsBody2D.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"

namespace Sim::Robots {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr FP kAttackUpperHold = FP::FromRaw(21615);  // about 0.33 s
constexpr int64_t kShotMs = 30;
constexpr FP kShotOffset = FP::FromRaw(72089);  // 1.1
constexpr int64_t kAttackEndMs = 100;

constexpr FP kChargeSpeed = FP::FromRaw(15 * 65536);  // world units per second
// The charge runs until 389, pauses (the player's own movement applies) until 400, turns toward
// the movement input at 395, and runs on from 401.
constexpr int64_t kChargeFirstLegLastMs = 389;
constexpr int64_t kChargeTurnMs = 395;
constexpr int64_t kChargeSecondLegMs = 401;
constexpr int64_t kChargeEndMs = 740;

}  // namespace

void Cannoneer::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  const Player* player = frame.TryGet<Player>(entity);
  if (!player) return;

  if (player->FireState == FireState::RobotAttack) {
    if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kAttackUpperHold);
    if (AttackSpec && IsTriggered(kShotMs, previousMs, currentMs))
      Scripts::Shoot(frame, entity, *AttackSpec, FireState::RobotAttack, Scripts::FirstEvent(AttackEventSpecs), kShotOffset);
    if (IsTriggered(kAttackEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  } else if (player->FireState == FireState::RobotSkill) {
    // A long tick, say 380 to 410, passes the turn and lands in the second leg at once; with the
    // turn done first, that tick already runs the new way.
    if (IsTriggered(kChargeTurnMs, previousMs, currentMs)) {
      const FPVector2 movement = Players::GetInput(frame, *player).MovementVector;
      // Without movement input there is no direction to take, so the charge keeps its angle.
      if (movement != FPVector2::Zero()) frame.Get<Player>(entity).FireStateAngle = Utilities::GetAngle(movement);
    }
    // Unlike the one-time steps, this tests only where the tick ends: one ending at 395 writes no
    // velocity, one ending at 401 does.
    if (currentMs <= kChargeFirstLegLastMs || currentMs >= kChargeSecondLegMs) {
      if (simkit::PhysicsBody2D* body = frame.TryGet<simkit::PhysicsBody2D>(entity))
        body->Velocity = Utilities::GetUp(frame.Get<Player>(entity).FireStateAngle) * kChargeSpeed;
    }
    if (IsTriggered(kChargeEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  }
}

}  // namespace Sim::Robots
