#include "PilotClientData_Medusa.h"

namespace Krothals {

void PilotClientData_Medusa::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  // An older timeline runs on; only the newest can be cut.
  skillCoroutine = StartRoutine(skill(this, position, angle));
}

engine::Routine PilotClientData_Medusa::skill(PilotClientData_Medusa* self, engine::Vector3 position, float angle) {
  // The routine stops with its host, so `self` is alive at every resume.
  self->playSound(kShootSound);
  self->playSkillVoice(Sim::PilotType::Medusa);
  co_await engine::WaitSeconds(kWindUpDelay);
  self->placeEffect(kWindUpEffect, position, angle);
  co_await engine::WaitSeconds(kBeamDelay);
  self->playSound(kBeamSound);
  self->placeEffect(kBeamEffect, position, angle);
}

}  // namespace Krothals
