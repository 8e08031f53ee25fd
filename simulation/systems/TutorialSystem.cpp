#include "simulation/systems/TutorialSystem.h"

#include <array>

#include "platform/simkit/PhysicsBody2D.h"
#include "platform/simkit/Transform2D.h"
#include "simulation/model/Character.h"
#include "simulation/model/Events.h"
#include "simulation/model/Player.h"
#include "simulation/rules/PlayerRules.h"

namespace Sim {

using simkit::EntityRef;
using simkit::FP;
using simkit::FPVector2;

namespace {

constexpr std::array<FPVector2, 6> kDoorPoints{{
    {FP::FromRaw(570163), FP::FromRaw(-1363148)},   // (8.7, -20.8)
    {FP::FromRaw(647495), FP::FromRaw(-521011)},    // (9.88, -7.95)
    {FP::FromRaw(-668467), FP::FromRaw(144179)},    // (-10.2, 2.2)
    {FP::FromRaw(-763494), FP::FromRaw(819200)},    // (-11.65, 12.5)
    {FP::FromRaw(271319), FP::FromRaw(1853358)},    // (4.14, 28.28)
    {FP::FromRaw(1422131), FP::FromRaw(3004825)},   // (21.7, 45.85)
}};

bool Near(FPVector2 p, int32_t door) {
  return FPVector2::Distance(p, TutorialSystem::DoorPoint(door)) < TutorialSystem::doorApprochDistance;
}

// Runs the talk timer; true when the talk is over (the timer starts again from 0).
bool Talked(_globals_& g) {
  if (g.TutorialStepTime < TutorialSystem::talkTime) g.TutorialStepTime += g.DeltaTime;
  // At or above: a tick length that divides the talk time exactly must still end it.
  if (g.TutorialStepTime >= TutorialSystem::talkTime) {
    g.TutorialStepTime = FP{};
    return true;
  }
  return false;
}

}  // namespace

FPVector2 TutorialSystem::DoorPoint(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(kDoorPoints.size()) ? kDoorPoints[static_cast<size_t>(index)]
                                                                         : FPVector2{};
}

bool TutorialSystem::IsDoorOpen(int32_t index, TutorialStep step) {
  switch (index) {
    case 0: return step == TutorialStep::NPCBattle_1 || step == TutorialStep::PilotPowerItemPick;
    case 1: return step == TutorialStep::NPCDoorApproch_2;
    case 2: return step == TutorialStep::NPCBattle_2 || step == TutorialStep::ShieldItemPick;
    case 3: return step == TutorialStep::NPCDoorApproch_3;
    case 4: return step >= TutorialStep::NPCBattle_3;
    case 5: return step == TutorialStep::End;
  }
  return false;
}

void TutorialSystem::Update(Frame& f) {
  if (f.RuntimeConfig().GameMode != GameMode::Tutorial) return;
  _globals_& g = *f.Global();
  f.ForEach<Player>([&](EntityRef e, Player& player) {
    const Character* c = f.TryGet<Character>(e);
    const simkit::Transform2D* t = f.TryGet<simkit::Transform2D>(e);
    if (!c || !t || !f.Has<simkit::PhysicsBody2D>(e)) return;
    const FPVector2 p = t->Position;
    const auto step = static_cast<TutorialStep>(g.TutorialStep);
    bool next = false;
    switch (step) {
      case TutorialStep::Move: next = FPVector2::Distance(p, moveTarget) < moveDistance; break;
      case TutorialStep::RobotPowerItemPick: next = c->RobotPowerLevel >= 1; break;
      case TutorialStep::Attack: {
        // The button, not the shot: a press while the attack cools down counts as well.
        const Input input = Players::GetInput(f, player);
        next = input.Fire.IsDown() && input.FireState == FireState::RobotAttack;
        break;
      }
      case TutorialStep::NPCDoorApproch_1: next = Near(p, 0); break;
      case TutorialStep::NPCTalk_1:
      case TutorialStep::NPCTalk_2:
      case TutorialStep::NPCTalk_3: next = Talked(g); break;
      case TutorialStep::NPCBattle_1: next = player.KillCount >= 1; break;
      case TutorialStep::PilotPowerItemPick: next = c->PilotPowerLevel >= 1; break;
      case TutorialStep::NPCDoorApproch_2: next = Near(p, 2); break;
      case TutorialStep::NPCBattle_2: next = player.KillCount >= 2; break;
      case TutorialStep::ShieldItemPick: next = c->ShieldLevel >= 1; break;
      case TutorialStep::NPCDoorApproch_3: next = Near(p, 4); break;
      case TutorialStep::NPCBattle_3: next = player.KillCount >= 3; break;
      case TutorialStep::DiamondItemPick:
        next = c->PilotPowerLevel >= diamondLevel || c->RobotPowerLevel >= diamondLevel ||
               c->ShieldLevel >= diamondLevel;
        break;
      case TutorialStep::EndDoorApproch: next = Near(p, 5); break;
      case TutorialStep::End: break;
    }
    if (!next) return;
    const auto reached = static_cast<TutorialStep>(static_cast<int32_t>(step) + 1);
    g.TutorialStep = static_cast<int16_t>(reached);
    f.Events().TutorialStepChangedEvent(reached);
  });
}

}  // namespace Sim
