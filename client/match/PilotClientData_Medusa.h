#pragma once
// Medusa's skill: the shot sound and the voice, then the beam's wind-up at the event's place and,
// 0.65 s later, the second sound with the beam itself. The timeline is kept, so a stun cuts it.
#include "PilotClientData.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class PilotClientData_Medusa : public PilotClientData {
 public:
  static constexpr const char* kShootSound = "Audios/Pilots/sfx_skill_medu_Shoot_01";
  static constexpr const char* kBeamSound = "Audios/Pilots/sfx_skill_medu_Shoot_02";
  static constexpr const char* kWindUpEffect = "Prefabs/Effects/eyeBeam_pre";
  static constexpr const char* kBeamEffect = "Prefabs/Effects/eyeBeam_effect";
  static constexpr double kWindUpDelay = 0.1;
  static constexpr double kBeamDelay = 0.65;  // after the wind-up

  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;

 private:
  static engine::Routine skill(PilotClientData_Medusa* self, engine::Vector3 position, float angle);
};

}  // namespace Krothals
