#include "PilotClientData_Frank.h"

#include "FollowTarget.h"
#include "Player.h"

namespace Krothals {

void PilotClientData_Frank::Initialize(views::EntityView* view, RobotClientData* robot) {
  PilotClientData::Initialize(view, robot);
  TakePooled(kSparksEffect, &GetGameObject());
}

void PilotClientData_Frank::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  // An older timeline runs on; only the newest can be cut.
  skillCoroutine = StartRoutine(skill(this, angle));
}

engine::Routine PilotClientData_Frank::skill(PilotClientData_Frank* self, float angle) {
  // The routine stops with its host, so `self` is alive at every resume.
  self->playSound(kShootSound);
  self->playSkillVoice(Sim::PilotType::Frank);
  co_await engine::WaitSeconds(kFistDelay);
  engine::GameObject* fist = TakePooled(kFistEffect, nullptr);
  if (!fist) co_return;
  fist->SetEulerAngles(engine::Vector3{0, angle * Player::kRadiansToDegrees, 0});
  auto* follow = fist->GetComponent<FollowTarget>();
  if (!follow) follow = fist->AddComponent<FollowTarget>();
  follow->Initialize(&self->GetGameObject(), kFistOffset);
  fist->SetActive(true);
}

}  // namespace Krothals
