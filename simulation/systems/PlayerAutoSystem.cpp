/*
 * Raises the creation signals for bots on a short run of frames, then, while the match is Playing,
 * runs a state machine for each living bot that can move. A state settles on a target point and
 * perhaps a skill; the code after the switch counts down the timers, checks for a stuck bot, fills
 * the bot's input record and steers its body. BotData carries the state from tick to tick: it is
 * copied at the start of an update and written back once, before steering. FollowEntity holds a
 * character while Following and an item while Farming, so it must be read together with State.
 */
#include "simulation/systems/PlayerAutoSystem.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/NavMesh.h"
#include "platform/simkit/NavMeshPathfinder.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/CharacterBuff.h"
#include "simulation/model/Item.h"
#include "simulation/model/NPC.h"
#include "simulation/model/Player.h"
#include "simulation/model/RuntimeConfig.h"
#include "simulation/model/RuntimePlayer.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/ProjectileSpec.h"
#include "simulation/specs/SkillSpec.h"
#include "simulation/specs/SpecPaths.h"
#include "simulation/systems/PlayerSystem.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

// The context pointer is tested before it is followed to the assets; callers use this before
// asking for the map.
bool HasContent(const Frame& f) { return f.Context() && f.Context()->Assets; }

// The config holds a plain integer, so it is matched against the enum values one by one, and a
// number that fits neither case plays as Senior.
RankClass RoomRank(const Frame& f) {
  switch (f.RuntimeConfig().RoomRankClass) {
    case static_cast<int32_t>(RankClass::Rookie): return RankClass::Rookie;
    case static_cast<int32_t>(RankClass::Beginner): return RankClass::Beginner;
    default: return RankClass::Senior;
  }
}

// HP x 65536 below MaxHP x fraction, without overflow.
bool HPBelow(const Character& c, int64_t fraction) {
  // With fraction 26212 and MaxHP 1000 the limit is 26212000: HP 399 gives 26148864 and is below,
  // HP 400 gives 26214400 and is not.
  return static_cast<int64_t>(c.HP) * 65536 < static_cast<int64_t>(c.MaxHP) * fraction;
}

// Aim magnitude for an auto-aim distance over the attack's range, on raw values, truncated and not
// clamped; 1.0 for a range below one raw unit (or no attack spec).
FP AimMagnitude(const SkillSpec* attack, FP distance) {
  // This undoes the Lerp between DistanceMin and DistanceMax that PlayerSystem applies to
  // FireMagnitude. For a range of 2 to 10, distance 6 gives 0.5, distance 12 gives 1.25 and
  // distance 1 gives -0.125.
  const int64_t min = attack ? attack->DistanceMin.RawValue : 0;
  const int64_t max = attack ? attack->DistanceMax.RawValue : 0;
  // The difference of two 64-bit raw values, and the product with 65536 below, may not fit in 64
  // bits.
  const __int128 range = static_cast<__int128>(max) - min;
  if (range < 1) return FP::FromInt(1);
  const __int128 q = (static_cast<__int128>(distance.RawValue) - min) * 65536 / range;
  constexpr __int128 lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  // The clamp only keeps the quotient within what a raw value can hold; it does not limit the
  // magnitude to 0..1.
  return FP::FromRaw(static_cast<int64_t>(std::clamp(q, lo, hi)));
}

// A skill the bot may fire at a target `distance` away: its spec reaches that far (as stored), its
// cooldown and the bot's pauses are over, and a shot that walls stop has a clear line.
bool CanFire(Frame& f, const Character& c, const SkillSpec* spec, FireState state, int16_t powerLevel, FP cooldown,
             FP globalCooltime, FP banTime, FP distance, FPVector2 from, FPVector2 to) {
  // A null spec has to leave here, because the checks below read its fields.
  if (!spec || !Characters::IsSkillCastable(f, c, spec, state)) return false;
  if (powerLevel < 1 || spec->DistanceMax < distance) return false;
  // globalCooltime is shared by the robot attack and the pilot skill, while banTime belongs to the
  // one skill being asked about.
  if (cooldown > FP{} || globalCooltime > FP{} || banTime > FP{}) return false;
  const auto* shot = simkit::FindAsset<ProjectileSpec>(f, SpecPaths::Projectile(spec->Projectile));
  // The line test runs only for a shot asset that was found and does not penetrate. A skill
  // without such an asset skips it and counts as having a clear line, and so do two equal points.
  if (shot && shot->PenetrateType == PenetrateType::None && from != to) {
    const simkit::Physics2D physics(f);
    if (physics.LineCast(from, to, PlayerAutoSystem::wallLayerMask, simkit::QueryOptions::HitAll)) return false;
  }
  return true;
}

// The value is built anew on each call, so no button state carries over from the bot's previous
// input.
simkit::Button Pressed(bool down) { return down ? simkit::Button{0, 1, 1} : simkit::Button{}; }

}  // namespace

// ---- rank class tables

FP PlayerAutoSystem::GetCameraSight(const Frame& f) {
  // The sight limits the search for a target and, less chaseMargin, the chase without a shot. A
  // Rookie bot picks targets up to 12 away but closes in only up to 12 - 5 = 7.
  switch (RoomRank(f)) {
    case RankClass::Rookie: return FP::FromInt(12);
    case RankClass::Beginner: return FP::FromInt(16);
    case RankClass::Senior: break;
  }
  return FP::FromInt(20);
}

FP PlayerAutoSystem::GetBantime(const Frame& f, const SkillSpec* skillSpec) {
  // The wait is a multiple of the skill's own cooldown and starts when the skill is chosen, so it
  // runs alongside the cooldown. A cooldown of 4 s gives 10 s for Rookie, 6 s for Beginner and
  // none for Senior.
  if (!skillSpec) return FP{};
  switch (RoomRank(f)) {
    case RankClass::Rookie: return skillSpec->Cooldown * FP::FromRaw(163840);   // 2.5
    case RankClass::Beginner: return skillSpec->Cooldown * FP::FromRaw(98304);  // 1.5
    case RankClass::Senior: break;
  }
  return FP{};
}

FP PlayerAutoSystem::GetPathfindErrorPreventTimeCheckTime(const Frame& f) {
  switch (RoomRank(f)) {
    case RankClass::Rookie: return FP::FromRaw(409600);    // 6.25 s
    case RankClass::Beginner: return FP::FromRaw(245760);  // 3.75 s
    case RankClass::Senior: break;
  }
  return FP::FromRaw(163840);  // 2.5 s
}

bool PlayerAutoSystem::IsWantedItem(const Frame& f, const Player& player, const Character& c, const Item& item) {
  // The level limit comes before the type, so below Senior it also rules out heal kits and crowns
  // of level 3 and up.
  if (item.Level >= 3 && RoomRank(f) != RankClass::Senior) return false;
  // A robot without power looks for nothing but RobotPower. This matches the hunt, which also
  // needs a RobotPowerLevel of at least 1.
  if (c.RobotPowerLevel <= 0 && item.Type != ItemType::RobotPower) return false;
  switch (item.Type) {
    case ItemType::Shield: return item.Level > c.ShieldLevel;
    case ItemType::RobotPower: return item.Level > c.RobotPowerLevel;
    case ItemType::PilotPower: return item.Level > c.PilotPowerLevel;
    case ItemType::HealKit: return player.HealKitCount < Consts::HealKitMaxCount;
    case ItemType::PowerCrown: return true;
  }
  return false;
}

// ---- creation

void PlayerAutoSystem::OnInit(Frame&) {}

// The bot index is derived from the frame number alone and nothing is recorded: frame 100 gives
// bot 0, 102 gives bot 1 and 118 gives bot 9. Frame 120 gives 10, which the MaxBots test refuses.
// A call has to happen on each of these frames, or that bot is not created.
void PlayerAutoSystem::CreateBot(Frame& f) {
  const int32_t frame = f.Number();
  if (frame < FirstCreationFrame || frame > LastCreationFrame) return;
  const int32_t offset = frame - FirstCreationFrame;
  if (offset % 2 != 0) return;
  const int32_t i = offset / 2;
  const RuntimeConfig& config = f.RuntimeConfig();
  if (i >= MaxBots || i >= config.AICount) return;

  // The entry made safe as a human's record is: unscripted types fall back to the first ones and
  // the start point is clamped into the world.
  RuntimePlayer entry;
  // Each list is checked on its own, since they may be shorter than AICount; a missing entry
  // leaves the field at its RuntimePlayer default.
  const size_t at = static_cast<size_t>(i);
  if (at < config.AIRobotType.size()) entry.RobotType = config.AIRobotType[at];
  if (at < config.AIPilotType.size()) entry.PilotType = config.AIPilotType[at];
  if (at < config.AIStartPosition.size()) entry.StartPosition = config.AIStartPosition[at];
  entry.RobotLevel = Utilities::GetPlayerRobotAverageLevel(f);
  entry.PilotLevel = Utilities::GetPlayerPilotAverageLevel(f);
  // Validation also clamps both levels, so it must come before they are narrowed to int16_t for
  // the signal. Without content there is no map and the start point stays unclamped.
  entry = PlayerSystem::ValidatedPlayer(entry, HasContent(f) ? simkit::FrameMap(f) : nullptr);
  f.Signals().OnCreateBot(entry.RobotType, static_cast<int16_t>(entry.RobotLevel), entry.PilotType,
                          static_cast<int16_t>(entry.PilotLevel), entry.StartPosition, i);
}

// ---- the per-tick pass

void PlayerAutoSystem::Update(Frame& f) {
  // Creation comes before the game state test, so bots can be created before the match is Playing.
  CreateBot(f);
  if (f.Global()->GameState != GameState::Playing) return;

  // The mesh stays null without content or without a mesh in the map. Bots are still updated then,
  // but roaming draws no new points.
  const simkit::NavMesh* mesh = nullptr;
  if (HasContent(f))
    if (const simkit::Map* map = simkit::FrameMap(f); map && !map->NavMeshes.empty()) mesh = &map->NavMeshes[0];
  // Entities are gathered first and updated after the iteration, and each is looked up again
  // before its update.
  bots_.clear();
  f.ForEach<Player>([&](EntityRef e, Player&) {
    if (f.Has<Character>(e) && f.Has<simkit::Transform2D>(e) && f.Has<simkit::PhysicsBody2D>(e)) bots_.push_back(e);
  });
  // n numbers only the bots updated this tick, and UpdateBot uses it to spread the searches over
  // the ticks. When a bot dies or cannot move, those behind it move up one number.
  int32_t n = 0;
  for (const EntityRef e : bots_) {
    const Player* p = f.TryGet<Player>(e);
    const Character* c = f.TryGet<Character>(e);
    // A bot that cannot move is skipped as a whole: its timers stand still and its BotData stays
    // as the last update left it.
    if (!p || !c || c->IsDead || !p->BotData.IsBot || !Characters::IsMoveable(f, *c)) continue;
    UpdateBot(f, e, mesh, n);
    ++n;
  }
}

void PlayerAutoSystem::UpdateBot(Frame& f, EntityRef e, const simkit::NavMesh* mesh, int32_t n) {
  const FP dt = f.DeltaTime();
  const _globals_& g = *f.Global();
  const Player& player = f.Get<Player>(e);
  // Character and BotData are copied, so the decisions work on one snapshot. Changes to bot count
  // only once they are written back below, which is why the cases leave by break and not by
  // return.
  const Character c = f.Get<Character>(e);
  BotData bot = player.BotData;
  const FPVector2 position = f.Get<simkit::Transform2D>(e).Position;
  const FP sight = GetCameraSight(f);
  const RankClass rank = RoomRank(f);
  const Robots::Base* robot = Robots::Get(player.RobotType);
  const Pilots::Base* pilot = Pilots::Get(player.PilotType);

  // The state at entry is kept to detect a change after the switch. A new state's own case first
  // runs on the next tick.
  const BotState from = bot.State;
  FireState choice = FireState::None;
  FP angle, magnitude, keepOff;

  switch (from) {
    case BotState::Roaming: {
      // A time of zero marks the start of a new stuck check, and the position at that moment is
      // what the later check measures from.
      if (bot.PathfindErrorPreventTime == FP{}) bot.PathfindErrorPreventPosition = position;
      bot.PathfindErrorPreventTime += dt;

      if (mesh && FPVector2::DistanceBelow(position, bot.TargetPosition, arrivalDistance)) {
        const auto* pf = f.TryGet<simkit::NavMeshPathfinder>(e);
        const simkit::NavMeshRegionMask mask = pf ? pf->RegionMask : simkit::NavMeshRegionMask{};
        // With a zone radius of 30 the limit is 22, so a point 21 from the centre passes. At a
        // radius of 8 or less the limit is not positive, no point passes and the fallback decides.
        const FP zoneLimit = g.DangerZoneRadius - roamZoneMargin;
        std::optional<FPVector2> nearest;
        FP nearestDistance;
        bool found = false;
        for (int32_t i = 0; i < roamDrawTries && !found; ++i) {
          FPVector2 point;
          // The draws come from the match's shared generator, so changing the number or order of
          // tries also changes what later users of it get.
          if (!mesh->FindRandomPointInRadius(position, roamRadius, mask, f.Global()->RngSession, point)) continue;
          const FP toCenter = FPVector2::Distance(point, g.DangerZoneCenter);
          if (toCenter < zoneLimit && !FPVector2::DistanceAtMost(point, position, roamMinDistance)) {
            bot.TargetPosition = point;
            found = true;
          } else if (!nearest || toCenter < nearestDistance) {
            // The fallback keeps the tried point nearest to the centre whichever test it failed,
            // so it may lie closer to the bot than roamMinDistance.
            nearest = point;
            nearestDistance = toCenter;
          }
        }
        if (!found && nearest) bot.TargetPosition = *nearest;
      }

      const int32_t count = f.RuntimeConfig().AICount;
      // Each bot searches on one tick out of AICount: with 4 bots, bot 2 searches on frames 102,
      // 106 and so on. The first test also keeps the modulo from dividing by zero. The break
      // leaves only the switch, so timers and steering still run.
      if (count <= 0 || f.Number() % count != n) break;

      // a. The nearest character it sees, within sight.
      const bool canHunt = (player.RobotType == RobotType::Marine || !c.InWater) && c.RobotPowerLevel >= 1 &&
                           bot.ChaseBlockTime <= FP{};
      if (canHunt) {
        EntityRef best = EntityRef::None();
        FP bestDistance;
        f.ForEach<Character>([&](EntityRef te, Character& target) {
          if (te == e || (!f.Has<Player>(te) && !f.Has<NPC>(te))) return;
          const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(te);
          if (!t || Characters::IsBuffExists(f, target, CharacterBuffType::Disappear)) return;
          if (!Characters::IsVisible(f, c, &target)) return;
          // At equal distance the later candidate wins, which keeps the result dependent on
          // iteration order alone.
          if (best.IsNone() || FPVector2::DistanceAtMost(position, t->Position, bestDistance)) {
            best = te;
            bestDistance = FPVector2::Distance(position, t->Position);
          }
        });
        // Checking the sight after the search is enough: if the nearest is out of sight range, so
        // are the others. A hit skips the item search, however near an item is.
        if (!best.IsNone() && bestDistance <= sight) {
          bot.FollowEntity = best;
          bot.State = BotState::Following;
          break;
        }
      }

      // b. The nearest item it still needs, within reach.
      const bool fullyEquipped =
          c.RobotPowerLevel > 0 && c.PilotPowerLevel > 0 && c.ShieldLevel > 0 && player.HealKitCount >= 2;
      // A level of 1 in each of the three and two heal kits are enough to stop looking for items,
      // even where IsWantedItem would accept a better one.
      if (fullyEquipped) break;
      EntityRef best = EntityRef::None();
      FP bestDistance;
      f.ForEach<Item>([&](EntityRef ie, Item& item) {
        const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(ie);
        if (!t || !IsWantedItem(f, player, c, item)) return;
        if (best.IsNone() || FPVector2::DistanceAtMost(position, t->Position, bestDistance)) {
          best = ie;
          bestDistance = FPVector2::Distance(position, t->Position);
        }
      });
      if (!best.IsNone() && bestDistance <= itemRange) {
        bot.FollowEntity = best;
        bot.State = BotState::Farming;
      }
      break;
    }

    case BotState::Following: {
      const Character* target = f.TryGet<Character>(bot.FollowEntity);
      const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(bot.FollowEntity);
      // A fallen target is gone as well.
      if (!target || !t || target->IsDead) {
        bot.State = BotState::Roaming;
        break;
      }
      if (rank == RankClass::Rookie) {
        const Player* human = f.TryGet<Player>(bot.FollowEntity);
        if (human && !human->BotData.IsBot && HPBelow(*target, spareHPFraction) &&
            Utilities::GetRemainPlayerCount(f) >= spareMinPlayers) {
          // Without the block the next search could pick the same human again at once.
          bot.ChaseBlockTime = spareChaseBlock;
          bot.State = BotState::Roaming;
          break;
        }
      }
      const SkillSpec* attack = robot ? robot->AttackSpec : nullptr;
      const SkillSpec* skill = robot ? robot->SkillSpec : nullptr;
      const SkillSpec* pilotSkill = pilot ? pilot->SkillSpec : nullptr;
      FP reach;
      // The shorter range is taken, so that a bot standing at that distance can use both skills.
      // With neither spec reach stays 0 and keepOff becomes -1, which switches the stand-off below
      // off.
      if (attack && pilotSkill) {
        reach = std::min(attack->DistanceMax, pilotSkill->DistanceMax);
      } else if (attack || pilotSkill) {
        reach = attack ? attack->DistanceMax : pilotSkill->DistanceMax;
      }
      const bool sawIt = bot.IsFolloweeVisible;
      const bool sees = Characters::IsVisible(f, c, target);
      bot.IsFolloweeVisible = simkit::QBoolean(sees);
      const FPVector2 targetPosition = t->Position;
      const FP d = FPVector2::Distance(position, targetPosition);

      if (!sees) {
        // The overshoot is added only on the tick the sight is lost: a bot at (0, 0) with its
        // target point at (10, 0) goes on to (12, 0). On later ticks the point stays put, and
        // reaching it ends the chase.
        if (sawIt) bot.TargetPosition += (bot.TargetPosition - position).Normalized() * lostSightOvershoot;
        if (FPVector2::DistanceBelow(position, bot.TargetPosition, arrivalDistance)) bot.State = BotState::Roaming;
        break;
      }

      // Stopping one unit inside the reach leaves some slack: with a reach of 9 the bot stops at
      // 8, and a target stepping back a little is still in range.
      keepOff = reach - FP::FromInt(1);
      if (player.FireState == FireState::None) {
        if (CanFire(f, c, attack, FireState::RobotAttack, c.RobotPowerLevel, player.RobotAttackCooldown,
                    bot.GlobalCooltime, bot.RobotAttackBanTime, d, position, targetPosition)) {
          // The pause and the ban are booked when the skill is chosen. The robot skill, tried
          // last, neither sets them nor waits for them.
          bot.GlobalCooltime = skillPause;
          bot.RobotAttackBanTime = GetBantime(f, attack);
          choice = FireState::RobotAttack;
        } else if (CanFire(f, c, pilotSkill, FireState::PilotSkill, c.PilotPowerLevel, player.PilotSkillCooldown,
                           bot.GlobalCooltime, bot.PilotSkillBanTime, d, position, targetPosition)) {
          bot.GlobalCooltime = skillPause;
          bot.PilotSkillBanTime = GetBantime(f, pilotSkill);
          choice = FireState::PilotSkill;
        } else if (skill && Characters::IsSkillCastable(f, c, skill, FireState::RobotSkill) &&
                   skill->DistanceMax >= d && player.RobotSkillCooldown <= FP{}) {
          choice = FireState::RobotSkill;
        }
      }
      if (choice != FireState::None) {
        // Standing still to shoot must not count as being stuck, so the check starts over. The
        // break below also leaves TargetPosition alone: the chase point moves only on ticks
        // without a shot.
        bot.PathfindErrorPreventTime = FP{};
        bot.PathfindErrorPreventPosition = position;
        FP aimAngle, aimDistance;
        if (Characters::TryGetAutoAimData(f, c, aimAngle, aimDistance)) {
          angle = aimAngle;
          magnitude = AimMagnitude(attack, aimDistance);
        }
        break;
      }

      // This is reached only when no skill was chosen, so a bot in water still takes a shot it
      // has.
      if (c.InWater && player.RobotType != RobotType::Marine && player.PilotSkillCooldown >= waterGiveUpCooldown) {
        bot.ChaseBlockTime = waterChaseBlock;
        bot.State = BotState::Roaming;
      } else if (d <= sight - chaseMargin) {
        bot.TargetPosition = targetPosition;
        if (bot.PathfindErrorPreventTime == FP{}) bot.PathfindErrorPreventPosition = position;
        bot.PathfindErrorPreventTime += dt;
      } else {
        bot.State = BotState::Roaming;
      }
      break;
    }

    case BotState::Farming: {
      // Arrival is not tested: farming ends when the item is gone or no longer wanted.
      const Item* item = f.TryGet<Item>(bot.FollowEntity);
      const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(bot.FollowEntity);
      // Another pick-up may have made it useless on the way.
      if (!item || !t || !IsWantedItem(f, player, c, *item)) {
        bot.State = BotState::Roaming;
      } else {
        bot.TargetPosition = t->Position;
      }
      break;
    }

    case BotState::PathfindErrorPrevent:
      // The bot walks to the point set by the stuck check until it is within 0.5 of it or more
      // than 5 s have passed.
      bot.PathfindErrorPerventStateTime += dt;
      if (FPVector2::DistanceBelow(position, bot.TargetPosition, stuckDistance) ||
          bot.PathfindErrorPerventStateTime > unstuckTimeLimit)
        bot.State = BotState::Roaming;
      break;
  }

  // Timers set in the switch already lose one tick here. The last step may end slightly below
  // zero, so they are compared with zero as a bound, not for equality.
  for (FP* timer : {&bot.ChaseBlockTime, &bot.GlobalCooltime, &bot.RobotAttackBanTime, &bot.PilotSkillBanTime})
    if (*timer > FP{}) *timer -= dt;

  // For Senior, a bot that moved less than 0.5 in just over 2.5 s is stuck. The time is reset
  // either way, and being stuck overrides the state the switch chose.
  if (bot.PathfindErrorPreventTime > GetPathfindErrorPreventTimeCheckTime(f)) {
    bot.PathfindErrorPreventTime = FP{};
    if (FPVector2::DistanceBelow(position, bot.PathfindErrorPreventPosition, stuckDistance)) {
      bot.TargetPosition = Utilities::GetSafetyPosition(f, position);
      bot.State = BotState::PathfindErrorPrevent;
    }
  }

  // This has to follow the stuck check, which can change the state too. Each new state starts with
  // a fresh stuck time, and a bot leaving PathfindErrorPrevent may not hunt for a second.
  if (bot.State != from) {
    bot.PathfindErrorPreventTime = FP{};
    if (from == BotState::PathfindErrorPrevent) bot.ChaseBlockTime = unstuckChaseBlock;
    if (bot.State == BotState::PathfindErrorPrevent) bot.PathfindErrorPerventStateTime = FP{};
  }

  const bool fires = choice != FireState::None;
  // The input is written in full each tick, so a tick without a choice clears the previous skill
  // and press.
  bot.Input.FireState = choice;
  bot.Input.FireAngle = angle;
  bot.Input.FireMagnitude = magnitude;
  bot.Input.Fire = Pressed(fires);
  // The heal kit is pressed on every tick below half HP: 49 of 100 presses, 50 does not.
  // PlayerSystem ignores the press while HealKitTime is running.
  bot.Input.HealKit = Pressed(static_cast<int64_t>(c.HP) * 2 < static_cast<int64_t>(c.MaxHP));
  // PlayerSystem turns a player's movement vector into velocity, so with this zero vector the
  // velocity set below holds only if it is written after that pass.
  bot.Input.MovementVector = FPVector2{};
  f.Get<Player>(e).BotData = bot;

  // Steering along the path finder's way.
  FPVector2 waypoint = bot.TargetPosition;
  if (auto* pf = f.TryGet<simkit::NavMeshPathfinder>(e)) {
    // The target is passed on only when it differs, so an unchanged one is not set again every
    // tick.
    if (pf->Target != bot.TargetPosition) pf->SetTarget(f, e, bot.TargetPosition);
    // The component is looked up again because SetTarget was given the frame and the entity.
    // Without a current waypoint the bot heads straight for the target.
    pf = f.TryGet<simkit::NavMeshPathfinder>(e);
    waypoint = pf->CurrentWaypoint().value_or(pf->Target);
  }
  auto& body = f.Get<simkit::PhysicsBody2D>(e);
  auto& transform = f.Get<simkit::Transform2D>(e);
  // The stand-off is measured to the next waypoint and not to the target. A bot held back here
  // gets no new velocity; the body keeps the one it had.
  const bool keepsOff = keepOff > FP{} && FPVector2::DistanceAtMost(position, waypoint, keepOff);
  if (Characters::IsMoveable(f, c) && !keepsOff)
    body.Velocity = (waypoint - position).Normalized() *
                    ((robot ? robot->MoveSpeed : FP{}) * Characters::GetMoveSpeedMultiplier(f, c));

  if (!Characters::IsStunned(f, c)) {
    const FP turn = turnRate * dt;
    // A speed below one raw unit gives no usable heading, so a standing bot turns toward its
    // target point. If it is already on that point, it keeps its rotation.
    if (!FPVector2::DistanceBelow(body.Velocity, FPVector2::Zero(), FP::FromRaw(1))) {
      transform.Rotation = simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(body.Velocity), turn);
    } else if (bot.TargetPosition != position) {
      transform.Rotation =
          simkit::FPMath::LerpAngle(transform.Rotation, Utilities::GetAngle(bot.TargetPosition - position), turn);
    }
  }
  // The knockback is added after the rotation, so being pushed does not turn the bot.
  if (Characters::IsCollidable(f, c)) body.Velocity += c.KnockbackPower;
}

}  // namespace Sim
