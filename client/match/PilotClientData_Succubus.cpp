/*
 * Adds its sound and voice after the base skill step, and plays the signature as pose, optional
 * effect, then sound.
 */
#include "PilotClientData_Succubus.h"

namespace Krothals {

void PilotClientData_Succubus::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  playSound(kShootSound);
  playSkillVoice(Sim::PilotType::Succubus);
}

void PilotClientData_Succubus::OnSignature(bool playSound, bool playEffect) {
  playSignaturePose();
  if (playEffect) playLobbyEffect(heartEffect, kSignatureEffect);
  // The flag hides the inherited method of the same name here.
  playSignatureSound(playSound);
}

}  // namespace Krothals
