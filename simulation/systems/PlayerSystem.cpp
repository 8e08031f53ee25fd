#include "simulation/systems/PlayerSystem.h"

#include <algorithm>

#include "platform/simkit/FPMath.h"
#include "platform/simkit/FrameAssets.h"
#include "platform/simkit/Map.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/PlayerRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillSpec.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr const char* kPlayerPrototype = "Resources/DB/Player|EntityPrototype";
constexpr FP kTurnRate = FP::FromInt(20);  // lerp factor per second, body and upper body

int16_t ClampLevel(int64_t level) {
  return static_cast<int16_t>(std::clamp<int64_t>(level, PlayerSystem::MinLevel, PlayerSystem::MaxLevel));
}

// floor(t x 1000) of a time in seconds: negative times go to the next lower whole millisecond.
int64_t Milliseconds(FP t) { return static_cast<int64_t>((static_cast<__int128>(t.RawValue) * 1000) >> FP::Precision); }

// The fraction falls by dt / Cooldown while above 0; a spec without cooldown sets it to 0 at once.
void CoolDown(FP& fraction, const SkillSpec* spec, FP dt) {
  if (fraction <= FP{}) return;
  if (!spec || spec->Cooldown <= FP{}) {
    fraction = FP{};
    return;
  }
  fraction -= dt / spec->Cooldown;
}

// Half of a world size in units, as FP.
FP HalfSize(int32_t size) { return FP::FromRaw(FP::FromInt(size).RawValue / 2); }

}  // namespace

// ---- creation

RuntimePlayer PlayerSystem::ValidatedPlayer(const RuntimePlayer& record, const simkit::Map* map) {
  RuntimePlayer p = record;
  if (!Robots::Get(p.RobotType)) p.RobotType = RobotType::Sharpshooter;
  if (!Pilots::Get(p.PilotType)) p.PilotType = PilotType::Medusa;
  p.RobotLevel = ClampLevel(p.RobotLevel);
  p.PilotLevel = ClampLevel(p.PilotLevel);
  if (!p.Name) p.Name = std::string();
  if (map) {
    if (map->WorldSizeX > 0) {
      const FP half = HalfSize(map->WorldSizeX);
      p.StartPosition.X = simkit::FPMath::Clamp(p.StartPosition.X, -half, half);
    }
    if (map->WorldSizeY > 0) {
      const FP half = HalfSize(map->WorldSizeY);
      p.StartPosition.Y = simkit::FPMath::Clamp(p.StartPosition.Y, -half, half);
    }
  }
  return p;
}

EntityRef PlayerSystem::CreatePlayer(Frame& f, RobotType robotType, int16_t robotLevel, PilotType pilotType,
                                     int16_t pilotLevel, FPVector2 startPosition) {
  const EntityRef e = simkit::CreateEntity(f, kPlayerPrototype);
  f.SetCullable(e, true);

  Player player{};
  player.EntityRef = e;
  player.RobotType = robotType;
  player.RobotLevel = robotLevel;
  player.PilotType = pilotType;
  player.PilotLevel = pilotLevel;
  player.Rank = 1;
  player.BotData.IsBot = simkit::QBoolean(true);
  f.Add<Player>(e, player);

  // The zeroed character replaces whatever the prototype gave, its buff list included.
  if (Character* given = f.TryGet<Character>(e)) {
    auto list = given->Buffs();
    f.FreeList(list);
  }
  Character character{};
  character.EntityRef = e;
  character.Buffs(f.AllocateList<CharacterBuff>(BuffCapacity));
  f.Add<Character>(e, character);

  const Robots::Base* robot = Robots::Get(robotType);
  const Pilots::Base* pilot = Pilots::Get(pilotType);
  if (robot) robot->Init(f, e);
  if (pilot) pilot->Init(f, e);

  Character& c = f.Get<Character>(e);
  const int32_t robotHP = robot ? robot->GetMaxHP(robotLevel) : 0;
  const FP hp = MulSaturated(Characters::GetBonusHPMultiplier(f, c), FP::FromInt(robotHP));
  c.MaxHP = c.HP = ClampToInt32(RoundToInt(hp));

  f.Get<simkit::Transform2D>(e).Position = Utilities::GetSafetyPosition(f, startPosition);
  return e;
}

EntityRef PlayerSystem::CreatePlayer(Frame& f, simkit::PlayerRef player) {
  const std::optional<RuntimePlayer> data = f.GetPlayerData(player);
  // A record that names a type without a script is rejected like one that does not decode.
  if (!data || !Robots::HasScript(data->RobotType) || !Pilots::HasScript(data->PilotType)) return EntityRef::None();
  const RuntimePlayer record = ValidatedPlayer(*data, simkit::FrameMap(f));
  const EntityRef e = CreatePlayer(f, record.RobotType, static_cast<int16_t>(record.RobotLevel), record.PilotType,
                                   static_cast<int16_t>(record.PilotLevel), record.StartPosition);
  Player& p = f.Get<Player>(e);
  p.PlayerRef = player;
  p.PilotSkin = record.PilotSkin;
  p.RobotSkin = record.RobotSkin;
  p.BotData.IsBot = simkit::QBoolean(false);
  if (f.RuntimeConfig().RoomRankClass == static_cast<int32_t>(RankClass::Rookie)) f.Signals().OnCreateItem(e);
  return e;
}

void PlayerSystem::OnInit(Frame& f) {
  if (!f.Context() || !f.Context()->Assets) {
    // A match without content (tests of other rules) has no specs to build scripts from; scripts
    // left from an earlier match would point into its freed assets.
    for (RobotType type : {RobotType::Sharpshooter, RobotType::Cannoneer, RobotType::Guardian, RobotType::Speedster,
                           RobotType::Marine, RobotType::Sniper})
      Robots::Register(type, nullptr);
    for (int32_t type = static_cast<int32_t>(PilotType::Medusa); type <= static_cast<int32_t>(PilotType::Succubus); ++type)
      Pilots::Register(static_cast<PilotType>(type), nullptr);
    return;
  }
  Robots::Init(f);
  Pilots::Init(f);
}

void PlayerSystem::OnPlayerDataSet(simkit::Frame& frame, simkit::PlayerRef player) {
  Frame& f = static_cast<Frame&>(frame);
  bool exists = false;
  f.ForEach<Player>([&](EntityRef, Player& p) { exists = exists || p.PlayerRef == player; });
  if (!exists) CreatePlayer(f, player);
}

void PlayerSystem::OnCreateBot(Frame& f, RobotType robotType, int16_t robotLevel, PilotType pilotType, int16_t pilotLevel,
                               FPVector2 startPosition, int32_t botIndex) {
  const FPVector2 position = Utilities::GetSafetyPosition(f, startPosition);
  const EntityRef e = CreatePlayer(f, robotType, robotLevel, pilotType, pilotLevel, position);
  f.Get<Player>(e).BotData.BotIndex = botIndex;
}

// ---- the per-tick pass

void PlayerSystem::Update(Frame& f) {
  if (f.Global()->GameState != GameState::Playing) return;
  players_.clear();
  f.ForEach<Player>([&](EntityRef entity, Player&) {
    if (f.IsCulled(entity) || !f.Has<Character>(entity) || !f.Has<simkit::Transform2D>(entity) ||
        !f.Has<simkit::PhysicsBody2D>(entity))
      return;
    players_.push_back(entity);
  });
  for (const EntityRef entity : players_) {
    const Character* c = f.TryGet<Character>(entity);
    if (!c || c->IsDead || !f.Has<Player>(entity)) continue;
    UpdatePlayer(f, entity);
  }
}

// The scripts and the rules they call may add or remove components (shots, strikes, deaths), so
// the components are looked up again after every call that can run them.
void PlayerSystem::UpdatePlayer(Frame& f, EntityRef e) {
  const FP dt = f.Global()->DeltaTime;
  const Player& start = f.Get<Player>(e);
  const Robots::Base* robot = Robots::Get(start.RobotType);
  const Pilots::Base* pilot = Pilots::Get(start.PilotType);
  const Input input = Players::GetInput(f, start);

  // Movement: the multiplier product first, then each component; the vector is not normalised.
  {
    Character& c = f.Get<Character>(e);
    auto& body = f.Get<simkit::PhysicsBody2D>(e);
    if (Characters::IsMoveable(f, c)) {
      const FP speed = Characters::GetMoveSpeedMultiplier(f, c) * (robot ? robot->MoveSpeed : FP{});
      body.Velocity = input.MovementVector * speed;
    } else {
      body.Velocity = FPVector2::Zero();
    }
  }

  // Cooldowns.
  {
    Player& p = f.Get<Player>(e);
    const Character& c = f.Get<Character>(e);
    CoolDown(p.RobotAttackCooldown, robot ? robot->AttackSpec : nullptr, dt);
    if (!Characters::IsLockCooldown(f, c, FireState::RobotSkill))
      CoolDown(p.RobotSkillCooldown, robot ? robot->SkillSpec : nullptr, dt);
    CoolDown(p.PilotSkillCooldown, pilot ? pilot->SkillSpec : nullptr, dt);
    CoolDown(p.PilotPassiveSkillCooldown, pilot ? pilot->Passive1Spec : nullptr, dt);
    if (p.HealKitTime > FP{}) p.HealKitTime -= FP::FromRaw(dt.RawValue / 3);
    p.IsAiming = simkit::QBoolean(false);
    p.AimingFireState = FireState::None;
  }

  const bool stunned = Characters::IsStunned(f, f.Get<Character>(e));
  if (!stunned) {
    const SkillSpec* spec = nullptr;
    const FP* cooldown = nullptr;
    PlayerEventType eventType{};
    Players::GetSkillData(static_cast<const Player&>(f.Get<Player>(e)), input.FireState, spec, cooldown, eventType);
    if (Characters::IsSkillCastable(f, f.Get<Character>(e), spec, input.FireState)) {
      const bool firePressed = input.Fire.WasPressed();
      if (input.FireState != FireState::None) {
        Player& p = f.Get<Player>(e);
        if (!firePressed && input.FireMagnitude > FP{} && spec) {
          p.IsAiming = simkit::QBoolean(true);
          p.AimingFireState = input.FireState;
          p.AimingAngle = input.FireAngle;
          p.AimingDistance = MulSaturated(simkit::FPMath::Lerp(spec->DistanceMin, spec->DistanceMax, input.FireMagnitude),
                                          Consts::MeterBase);
          p.AimingGuideType = spec->MarkerType;
          p.AimingGuideSize = spec->MarkerSize;
        }
        if (p.FireState == FireState::None && firePressed &&
            Characters::IsSkillCastable(f, f.Get<Character>(e), spec, input.FireState))
          Players::UseSkill(f, e, input.FireState);
      }
      if (f.Get<Player>(e).HealKitTime <= FP{} && input.HealKit.WasPressed()) Players::UseHealKit(f, e);
    }
  }

  // Fire-state transition: the hooks of a change made outside this pass run here a tick later; a
  // skill started above enters in the same tick.
  {
    const Player& p = f.Get<Player>(e);
    const FireState previous = p.FireStatePrevious;
    const FireState current = p.FireState;
    if (previous != current) {
      if (previous != FireState::None) {
        if (robot) robot->OnStateExit(f, e, previous);
        if (pilot && f.Has<Player>(e)) pilot->OnStateExit(f, e, previous);
      }
      if (current != FireState::None) {
        if (robot && f.Has<Player>(e)) robot->OnStateEnter(f, e, current);
        if (pilot && f.Has<Player>(e)) pilot->OnStateEnter(f, e, current);
      }
      if (Player* after = f.TryGet<Player>(e)) after->FireStatePrevious = current;
    }
  }

  // Timeline: the scripts run every tick and act only on their own fire states.
  {
    const FP t = f.Get<Player>(e).FireStateTime;
    const int64_t previousMs = Milliseconds(t);
    const int64_t currentMs = Milliseconds(t + dt);
    if (robot) robot->Update(f, e, previousMs, currentMs);
    if (pilot && f.Has<Player>(e)) pilot->Update(f, e, previousMs, currentMs);
    Player* p = f.TryGet<Player>(e);
    if (!p) return;
    p->FireStateTime += dt;
  }

  // A script's work may have killed the player (its body is gone then).
  const Character* c = f.TryGet<Character>(e);
  auto* body = f.TryGet<simkit::PhysicsBody2D>(e);
  auto* transform = f.TryGet<simkit::Transform2D>(e);
  if (!c || c->IsDead || !body || !transform) return;

  if (!stunned) {
    Player& p = f.Get<Player>(e);
    const FP turn = kTurnRate * dt;
    p.RotationLockTime -= dt;
    if (!FPVector2::DistanceAtMost(body->Velocity, FPVector2::Zero(), FP{}) && p.RotationLockTime < FP{})
      transform->Rotation = simkit::FPMath::LerpAngle(transform->Rotation, Utilities::GetAngle(body->Velocity), turn);
    p.UpperRelativeAngle = p.IsAiming ? transform->Rotation - p.AimingAngle : FP{};
    if (p.UpperTargetTime > FP{}) {
      p.UpperAngle = simkit::FPMath::LerpAngle(p.UpperAngle, transform->Rotation - p.UpperTargetAngle, turn);
      p.UpperTargetTime -= dt;
    } else {
      p.UpperAngle = simkit::FPMath::LerpAngle(p.UpperAngle, p.UpperRelativeAngle, turn);
    }
  }

  if (Characters::IsCollidable(f, *c)) body->Velocity += c->KnockbackPower;
}

}  // namespace Sim
