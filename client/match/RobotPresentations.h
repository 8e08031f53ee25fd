#pragma once
// The presentations of the six robot types: each plays its own timeline of triggers, pooled
// effects under the robot's joints and sounds when the robot attacks or uses its skill, and
// shows the robot's lasting states (the Cannoneer settled, the Speedster's dash and wheels, the
// Marine's anchor and water, the Sniper's siege mode) from the frame.
//
// A joint left empty on the template is found by name under the model at Initialize. Sounds are
// played in the robot's transform; a path with {0} takes 1, 2 or 3 from the shared engine random.
#include <array>
#include <string>
#include <vector>

#include "RobotClientData.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"

namespace Krothals {

class RobotClientData_Sharpshooter : public RobotClientData {
 public:
  static constexpr const char* kFireEffectPath = "Prefabs/Effects/gear_0001_fire_effect";
  static constexpr const char* kFootSlideEffectPath = "Prefabs/Effects/footSlide_effect";
  static constexpr const char* kAttackUpEffectPath = "Prefabs/Effects/gear_0001_attackUp_effect";
  static constexpr int32_t kShots = 6;
  static constexpr float kShotInterval = 0.111f;

  engine::Ref<engine::GameObject> gunLeftJoint;
  engine::Ref<engine::GameObject> gunRightJoint;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;

 private:
  static engine::Routine attack(RobotClientData_Sharpshooter* self);
};

class RobotClientData_Cannoneer : public RobotClientData {
 public:
  static constexpr const char* kSettleEffectPath = "Prefabs/Effects/settleDown_01_effect";
  static constexpr const char* kPassiveEffectPath = "Prefabs/Effects/gear_0002_attackUp_effect";
  static constexpr const char* kFireEffectPath = "Prefabs/Effects/cannonFire_effect";
  static constexpr engine::Vector3 kPassiveEffectPosition{-0.5f, 0, 0};
  // How long an attack hides the attack-up look, in seconds.
  static constexpr float kAttackEffectCooldown = 1;

  engine::Ref<engine::GameObject> cannonJoint;
  engine::Ref<engine::GameObject> skillEffect;
  engine::Ref<engine::GameObject> passiveEffect;
  float effectCooldown = 0;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;

 protected:
  // Settled (the passive buff held for a second or more) from the predicted frame, then the
  // cool-down falls; in the lobby, without a view, only the cool-down.
  void Update() override;
};

class RobotClientData_Guardian : public RobotClientData {
 public:
  static constexpr const char* kSwingEffectPath = "Prefabs/Effects/swing_effect";
  static constexpr const char* kShieldEffectPath = "Prefabs/Effects/gear_0003_shield_effect";
  static constexpr float kFirstSwingDelay = 0.2f;
  static constexpr float kSecondSwingDelay = 0.43f;

  engine::Ref<engine::GameObject> attackJoint;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;

 private:
  static engine::Routine attack(RobotClientData_Guardian* self);
};

class RobotClientData_Speedster : public RobotClientData {
 public:
  static constexpr const char* kFireEffectPath = "Prefabs/Effects/gear_0005_fire_effect";
  static constexpr const char* kSpeedEffectPath = "Prefabs/Effects/speed_01_effect";
  static constexpr int32_t kVolleys = 4;
  static constexpr float kVolleyInterval = 0.1f;
  // Wheel turn in degrees per second.
  static constexpr float kDashWheelSpeed = 4000;
  static constexpr float kWheelSpeed = 1000;

  // Authored.
  engine::Ref<audio::AudioSource> SkillDurationSound;
  engine::Ref<engine::GameObject> gunLeftJoint;
  engine::Ref<engine::GameObject> gunRightJoint;
  std::array<engine::Ref<engine::GameObject>, 3> wheels;
  engine::Ref<engine::GameObject> skillEffect;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;

 protected:
  void OnDisable() override;

 private:
  static engine::Routine attack(RobotClientData_Speedster* self);
};

class RobotClientData_Marine : public RobotClientData {
 public:
  static constexpr const char* kWaterEffectPath = "Prefabs/Effects/marine_water_effect";
  static constexpr const char* kAttackEffectPath = "Prefabs/Effects/marineAttack_effect";

  engine::Ref<engine::GameObject> upperJoint;
  engine::Ref<engine::GameObject> anchorObject;
  engine::Vector3 anchorBasePosition;
  std::vector<engine::Ref<render::ParticleSystem>> waterEffects;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;
};

class RobotClientData_Sniper : public RobotClientData {
 public:
  static constexpr const char* kArrowPath = "Sprites/SkillIcon/SniperArrow";
  static constexpr const char* kShieldPath = "Prefabs/Effects/SniperShield";
  static constexpr const char* kSiegeOnIcon = "Sprites/SkillIcon/SniperSkillOff";
  static constexpr const char* kSiegeOffIcon = "Sprites/SkillIcon/SniperSkill";
  static constexpr const char* kFireEffectPath = "Prefabs/Effects/sniperFire_effect";
  static constexpr const char* kSiegeFireEffectPath = "Prefabs/Effects/sniperSkillFire_effect";

  engine::Ref<engine::GameObject> upperJoint;
  bool isSkillOn = false;
  engine::Ref<render::Animator> sniperShieldAnimator;
  engine::Ref<engine::GameObject> skillOnArrow;

  void Initialize(views::EntityView* view, PilotClientData* pilot) override;
  void OnUpdate(Sim::Frame& frame, const Sim::Player& player, const Sim::Character& character) override;
  void OnPlayerEventRobotAttack(engine::Vector3 position, float angle) override;
  void OnPlayerEventRobotSkill(engine::Vector3 position, float angle) override;
  bool DrivesPilotTriggers() const override { return true; }

 protected:
  // The arrow lies under the local stick, outside the model: it goes with the model.
  void OnDestroy() override;

 private:
  // `trigger` on the robot's and the pilot's animator.
  void triggerBoth(const char* trigger);
};

}  // namespace Krothals
