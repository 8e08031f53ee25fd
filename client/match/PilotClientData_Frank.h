#pragma once
// Frank: sparks on the pilot from the start; the skill plays the shot sound and the voice, then
// the fist that flies along with the pilot. The timeline is kept, so a stun cuts it.
#include "PilotClientData.h"
#include "platform/engine/Routine.h"

namespace Krothals {

class PilotClientData_Frank : public PilotClientData {
 public:
  static constexpr const char* kShootSound = "Audios/Pilots/sfx_skill_frank_Shoot";
  static constexpr const char* kFistEffect = "Prefabs/Effects/fist_effect";
  static constexpr const char* kSparksEffect = "Prefabs/Effects/franken_electronic_effect";
  static constexpr double kFistDelay = 0.2;
  static constexpr engine::Vector3 kFistOffset{0, 2.34f, 1.33f};

  // Also puts the sparks under the pilot (a pooled copy keeping its local placement).
  void Initialize(views::EntityView* view, RobotClientData* robot) override;
  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;

 private:
  static engine::Routine skill(PilotClientData_Frank* self, float angle);
};

}  // namespace Krothals
