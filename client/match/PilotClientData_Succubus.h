#pragma once
// The Succubus: the skill plays the heart sound and the voice; the lobby's signature shows hearts.
#include "PilotClientData.h"

namespace Krothals {

class PilotClientData_Succubus : public PilotClientData {
 public:
  static constexpr const char* kShootSound = "Audios/Pilots/sfx_skill_succu_heart";
  static constexpr const char* kSignatureEffect = "Prefabs/Effects/heart_lobby_effect";

  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;
  // The pose; with `playEffect` the hearts (a plain copy under the pilot, made once) play; then
  // the sound as the base plays it.
  void OnSignature(bool playSound, bool playEffect) override;

  engine::GameObject* HeartEffect() const { return heartEffect.Get(); }

 private:
  engine::Ref<engine::GameObject> heartEffect;
};

}  // namespace Krothals
