#include "simulation/rules/PlayerRules.h"

#include "platform/simkit/FPMath.h"
#include "platform/simkit/Physics2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"
#include "simulation/rules/CharacterRules.h"
#include "simulation/rules/Rounding.h"
#include "simulation/rules/Utilities.h"
#include "simulation/scripts/Pilots.h"
#include "simulation/scripts/Robots.h"
#include "simulation/specs/Consts.h"
#include "simulation/specs/SkillSpec.h"

namespace Sim::Players {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr int32_t kWallMask = 1 << 11;
constexpr FP kHealKitShare = FP::FromRaw(16384);  // 0.25 of MaxHP

template <class P, class F>
void SkillDataOf(P& player, FireState fireState, const SkillSpec*& skillSpec, F*& cooldown, PlayerEventType& eventType) {
  skillSpec = nullptr;
  cooldown = nullptr;
  eventType = PlayerEventType::RobotAttack;
  switch (fireState) {
    case FireState::PilotSkill:
      if (const Pilots::Base* pilot = Pilots::Get(player.PilotType)) skillSpec = pilot->SkillSpec;
      cooldown = &player.PilotSkillCooldown;
      eventType = PlayerEventType::PilotSkill;
      break;
    case FireState::RobotSkill:
      if (const Robots::Base* robot = Robots::Get(player.RobotType)) skillSpec = robot->SkillSpec;
      cooldown = &player.RobotSkillCooldown;
      eventType = PlayerEventType::RobotSkill;
      break;
    case FireState::RobotAttack:
      if (const Robots::Base* robot = Robots::Get(player.RobotType)) skillSpec = robot->AttackSpec;
      cooldown = &player.RobotAttackCooldown;
      eventType = PlayerEventType::RobotAttack;
      break;
    default:
      break;
  }
}

}  // namespace

void GetSkillData(Player& player, FireState fireState, const SkillSpec*& skillSpec, FP*& cooldown, PlayerEventType& eventType) {
  SkillDataOf(player, fireState, skillSpec, cooldown, eventType);
}

void GetSkillData(const Player& player, FireState fireState, const SkillSpec*& skillSpec, const FP*& cooldown,
                  PlayerEventType& eventType) {
  SkillDataOf(player, fireState, skillSpec, cooldown, eventType);
}

const Robots::Base* GetRobotData(const Player& player) { return Robots::Get(player.RobotType); }

const Pilots::Base* GetPilotData(const Player& player) { return Pilots::Get(player.PilotType); }

Input GetInput(Frame& frame, const Player& player) {
  if (player.BotData.IsBot) return player.BotData.Input;
  const int32_t slot = player.PlayerRef.Slot();
  if (slot < 0 || slot >= Input::MAX_COUNT) return Input{};
  return *frame.GetPlayerInput(slot);
}

void UseSkill(Frame& frame, EntityRef entity, FireState state) {
  Player* player = frame.TryGet<Player>(entity);
  if (!player) return;
  const SkillSpec* spec = nullptr;
  FP* cooldown = nullptr;
  PlayerEventType eventType{};
  GetSkillData(*player, state, spec, cooldown, eventType);
  // A fire state without a spec or cooldown field has nothing to start.
  if (!spec || !cooldown || *cooldown > FP{}) return;

  const Input input = GetInput(frame, *player);
  FP distance = MulSaturated(simkit::FPMath::Lerp(spec->DistanceMin, spec->DistanceMax, input.FireMagnitude), Consts::MeterBase);
  const simkit::Transform2D* transform = frame.TryGet<simkit::Transform2D>(entity);
  const FPVector2 position = transform ? transform->Position : FPVector2{};
  if (transform && distance.RawValue >= 1) {
    // The cast stops at the first wall.
    const FPVector2 end = position + Utilities::GetUp(input.FireAngle) * distance;
    if (auto hit = simkit::Physics2D(frame).LineCast(position, end, kWallMask, simkit::QueryOptions::HitAll))
      distance = FPVector2::Distance(position, hit->Point);
  }

  player->FireState = state;
  player->FireStateAngle = input.FireAngle;
  player->FireStateDistance = distance;
  // The skill's millisecond 0 falls in the first script update after the start.
  player->FireStateTime = -frame.Global()->DeltaTime;
  if (spec->Cooldown > FP{}) *cooldown = simkit::FPConst::_1;
  frame.Events().PlayerEvent(entity, eventType, position, player->FireStateAngle);
}

void UseHealKit(Frame& frame, EntityRef entity) {
  Player* player = frame.TryGet<Player>(entity);
  const Character* character = frame.TryGet<Character>(entity);
  if (!player || !character || player->HealKitCount < 1 || character->HP >= character->MaxHP) return;
  player->HealKitTime = simkit::FPConst::_1;
  player->HealKitCount = static_cast<int16_t>(player->HealKitCount - 1);
  player->UsedHealKitCount = ClampToInt16(static_cast<int64_t>(player->UsedHealKitCount) + 1);
  const int32_t amount = ClampToInt32(RoundToInt(FP::FromRaw(kHealKitShare.RawValue * character->MaxHP)));
  Characters::OnHealed(frame, entity, entity, amount);
  frame.Events().CharacterEvent(entity, CharacterEventType::UseHealKit);
}

}  // namespace Sim::Players
