#pragma once
// The Vampire: the skill plays the shot sound and the voice; the lobby's signature shows bats.
#include "PilotClientData.h"

namespace Krothals {

class PilotClientData_Vampire : public PilotClientData {
 public:
  static constexpr const char* kShootSound = "Audios/Pilots/sfx_skill_vamp_shoot";
  static constexpr const char* kSignatureEffect = "Prefabs/Effects/bat_01_effect";

  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;
  // The pose; with `playEffect` the bats (a plain copy under the pilot, made once) play; then the
  // sound as the base plays it.
  void OnSignature(bool playSound, bool playEffect) override;

  engine::GameObject* BatEffect() const { return batEffect.Get(); }

 private:
  engine::Ref<engine::GameObject> batEffect;
};

}  // namespace Krothals
