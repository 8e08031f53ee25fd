#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Player.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/RobotScripts.h"
#include "simulation/scripts/ScriptActions.h"

namespace Sim::Robots {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr FP kAttackUpperHold = FP::FromRaw(43230);  // about 0.66 s
constexpr FP kShotOffset = FP::FromRaw(85196);       // 1.3
// Shots leave the left gun 0.9 x 0.63 (about 0.567) and the right gun 0.63 beside the aim.
constexpr FP kLeftGunFactor = FP::FromRaw(58982);    // 0.9
constexpr FP kGunSpacing = FP::FromRaw(41287);       // 0.63
constexpr int64_t kFirstShotMs = 60;
constexpr int64_t kShotIntervalMs = 100;
constexpr int kShots = 6;
constexpr int64_t kAttackEndMs = 667;

constexpr FP kDashSpeed = FP::FromRaw(34 * 65536);  // world units per second
constexpr int64_t kDashStopMs = 170;
constexpr int64_t kDashEndMs = 180;

}  // namespace

void Sharpshooter::Init(Frame&, EntityRef) const {}

void Sharpshooter::Update(Frame& frame, EntityRef entity, int64_t previousMs, int64_t currentMs) const {
  const Player* player = frame.TryGet<Player>(entity);
  if (!player) return;

  if (player->FireState == FireState::RobotAttack) {
    if (IsTriggered(0, previousMs, currentMs)) Scripts::HoldUpperBody(frame, entity, kAttackUpperHold);
    for (int shot = 0; shot < kShots; ++shot) {
      if (!AttackSpec || !IsTriggered(kFirstShotMs + shot * kShotIntervalMs, previousMs, currentMs)) continue;
      const EntityRef projectile = Scripts::Shoot(frame, entity, *AttackSpec, FireState::RobotAttack,
                                                  Scripts::FirstEvent(AttackEventSpecs), kShotOffset);
      simkit::Transform2D* t = frame.TryGet<simkit::Transform2D>(projectile);
      if (!t) continue;
      const FP angle = frame.Get<Player>(entity).FireStateAngle;
      // The 1st, 3rd and 5th shots from the left gun, the others from the right.
      const FPVector2 side = shot % 2 == 0 ? Utilities::GetLeft(angle) * kLeftGunFactor * kGunSpacing
                                           : Utilities::GetRight(angle) * kGunSpacing;
      t->Position += side;
    }
    if (IsTriggered(kAttackEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  } else if (player->FireState == FireState::RobotSkill) {
    // The dash carries the passive (a short protection) with it.
    if (IsTriggered(0, previousMs, currentMs))
      Scripts::ApplyToSelf(frame, entity, FireState::RobotSkill, Scripts::FirstEvent(PassiveEventSpecs));
    if (simkit::PhysicsBody2D* body = frame.TryGet<simkit::PhysicsBody2D>(entity)) {
      const FP angle = frame.Get<Player>(entity).FireStateAngle;
      body->Velocity = currentMs < kDashStopMs ? Utilities::GetUp(angle) * kDashSpeed : FPVector2::Zero();
    }
    if (IsTriggered(kDashEndMs, previousMs, currentMs)) Scripts::EndSkill(frame, entity);
  }
}

}  // namespace Sim::Robots
