#pragma once
// The Bomber: a bomb in the right hand, shown while the player aims; the skill plays the shot
// sound and the voice.
#include "PilotClientData.h"

namespace Krothals {

class PilotClientData_Bomber : public PilotClientData {
 public:
  static constexpr const char* kShootSound = "Audios/Pilots/sfx_skill_bomber_Shoot";
  static constexpr const char* kBombTemplate = "Prefabs/Effects/BomberAttack";
  static constexpr const char* kHandJoint = "elbow_r_jnt";
  static constexpr engine::Vector3 kBombPosition{0.67f, -0.178f, 0.052f};
  static constexpr engine::Vector3 kBombRotation{0, 0, 59.17f};

  // Also, the first time, a plain copy of the bomb under the hand joint of the animated model.
  void Initialize(views::EntityView* view, RobotClientData* robot) override;
  // The base step, then the bomb is shown exactly while the player aims.
  void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) override;
  void OnPlayerEventPilotSkill(engine::Vector3 position, float angle) override;

  engine::GameObject* Bomb() const { return bomb.Get(); }

 private:
  engine::Ref<engine::GameObject> bomb;
};

}  // namespace Krothals
