/*
 * Follows the base skill step with its sound and voice; the signature runs as pose, optional
 * effect, then sound.
 */
#include "PilotClientData_Vampire.h"

namespace Krothals {

void PilotClientData_Vampire::OnPlayerEventPilotSkill(engine::Vector3 position, float angle) {
  PilotClientData::OnPlayerEventPilotSkill(position, angle);
  playSound(kShootSound);
  playSkillVoice(Sim::PilotType::Vampire);
}

void PilotClientData_Vampire::OnSignature(bool playSound, bool playEffect) {
  playSignaturePose();
  // The reference is handed over so that one effect copy serves repeated signatures.
  if (playEffect) playLobbyEffect(batEffect, kSignatureEffect);
  playSignatureSound(playSound);
}

}  // namespace Krothals
