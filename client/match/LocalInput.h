#pragma once
// The match scene's controls (a scene singleton): turns the sticks and the heal-kit button into the
// local player's per-tick input record and keeps the controls in step with the predicted frame.
//
// Input: the kit polls OnInput for the local player's record (network form, repeatable). The move
// stick gives the movement; the three fire sticks (robot attack, robot skill, pilot skill; visited
// in that order) give the fire state: a pending click fires with auto aim, a pending aimed release
// fires with the angle and magnitude of the latest aimed release (one pair shared by all sticks),
// and a stick being aimed reports its aim without firing. A pending click or release waits for the
// next poll; the first stick in order with one wins, the others wait for a later poll. Two heal
// presses between polls are one press.
//
// After every frame, while the followed entity is a local player: the move marker, cooldowns and
// castability of the fire sticks, the heal kit's counter and cooldown, the power-level frames with
// their flash and sound, the sticks' item covers and the aiming guide.
//
// Floats meet fixed point only through FixedPoint (no NaN or out-of-range cast).
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ImageWithFrames.h"
#include "Thumbstick.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/simkit/EntityRef.h"
#include "platform/simkit/FP.h"
#include "platform/simkit/Runner.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "simulation/model/Enums.h"
#include "simulation/model/Frame.h"
#include "simulation/model/Input.h"
#include "simulation/model/Player.h"

namespace Sim {
class SkillSpec;
}

namespace Krothals {

class AimingGuide;

class LocalInput : public SceneInstanceBehaviour<LocalInput> {
 public:
  enum class ThumbstickInputState : int32_t { None = 0, Click = 1, Release = 2 };
  // One of the player's fixed-point cooldown fields.
  using CooldownSelector = std::function<simkit::FP(const Sim::Player&)>;
  struct ThumbstickState {
    ThumbstickInputState InputState = ThumbstickInputState::None;
    Sim::FireState FireState = Sim::FireState::None;
    const Sim::SkillSpec* SkillSpec = nullptr;
    LocalInput::CooldownSelector CooldownSelector;
  };

  static constexpr const char* kMoveMarkerPath = "Prefabs/Game/MoveMarker";
  static constexpr const char* kGradeEffectPath = "Prefabs/Effects/button_grade_effect";
  static constexpr const char* kLineGuidePath = "Prefabs/Game/LineAimingGuide";
  static constexpr const char* kArcGuidePath = "Prefabs/Game/ArcAimingGuide";
  static constexpr const char* kCurveGuidePath = "Prefabs/Game/CurveAimingGuide";
  static constexpr const char* kSkillIconPath = "Sprites/SkillIcon/";
  static constexpr const char* kSkillUpSound = "Audios/Game/sfx_skillUp";
  static constexpr const char* kSkillUpDiaSound = "Audios/Game/sfx_skillUpDia";
  static constexpr float kHealEffectScale = 0.65f;

  // Authored.
  engine::Ref<Thumbstick> MoveThumbstick;
  engine::Ref<Thumbstick> Fire1Thumbstick;  // robot attack
  engine::Ref<Thumbstick> Fire2Thumbstick;  // robot skill
  engine::Ref<Thumbstick> Fire3Thumbstick;  // pilot skill
  engine::Ref<ui::Button> HealKitUseButton;
  engine::Ref<ui::Text> HealKitCountText;
  engine::Ref<ui::Image> HealKitCooldownImage;
  engine::Ref<ImageWithFrames> PilotPowerLevelFireStickImage;
  engine::Ref<ImageWithFrames> RobotPowerLevelFireStickImage;

  void FireThumbstick_OnRelease(Thumbstick* stick, bool isClick);
  void HealKitButton_OnClick() { isHealKitButtonClick = true; }
  void OnInput(simkit::InputPoll& poll);
  // The record OnInput writes, taking the pending clicks, releases and heal press it uses.
  Sim::Input TakeInput();
  void OnCurrentReferenceChanged(simkit::EntityRef entity);
  void BindAimingGuide(Thumbstick* stick, const Sim::SkillSpec* skillSpec, Sim::FireState fireState,
                       CooldownSelector cooldownSelector);
  // (angle, magnitude) of a click of `fireState` for the followed entity in the predicted frame.
  std::pair<simkit::FP, simkit::FP> GetAutoAimData(Sim::FireState fireState) const;
  // The magnitude of an auto-aimed shot at a target `distance` away: its place between the spec's
  // DistanceMin and DistanceMax (FP division, truncated toward zero) when the span is positive,
  // else 1.
  static simkit::FP AutoAimMagnitude(const Sim::SkillSpec& spec, simkit::FP distance);
  // Unbinds the player; the move marker and the guide go back to the pool.
  void Cleanup();

  const std::vector<std::pair<engine::Ref<Thumbstick>, ThumbstickState>>& ThumbstickStates() const { return thumbstickStates; }
  const ThumbstickState* StateOf(const Thumbstick* stick) const;
  float LatestFireAngle() const { return latestFireAngle; }
  float LatestFireMagnitude() const { return latestFireMagnitude; }
  bool IsHealKitButtonClick() const { return isHealKitButtonClick; }
  simkit::EntityRef PlayerEntityRef() const { return playerEntityRef; }
  engine::GameObject* MoveMarker() const { return moveMarker.Get(); }
  AimingGuide* CurrentAimingGuide() const { return aimingGuide.Get(); }

  // The texts of the skill icons: "Sprites/SkillIcon/{name}Attack" and "...{name}Skill".
  static std::string RobotAttackIcon(Sim::RobotType type);
  static std::string RobotSkillIcon(Sim::RobotType type);
  static std::string PilotSkillIcon(Sim::PilotType type);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // After the match controller has run the frame and placed the views.
  void LateUpdate() override;

 private:
  ThumbstickState* stateOf(const Thumbstick* stick);
  void subscribe(simkit::Runner& runner);
  void unsubscribe();
  void subscribeController();
  void unsubscribeController();
  // The predicted frame of the running match, or none.
  Sim::Frame* predictedFrame() const;
  void setIcon(Thumbstick* stick, const std::string& path);
  void showGradeEffect(engine::GameObject* parent, float scale, std::optional<int32_t> grade);
  void updateHealKit(const Sim::Player& player);
  void updatePowerLevel(ImageWithFrames* frames, int32_t level, Thumbstick* stick, const std::string& icon);
  void updateAimingGuide(Sim::Frame& frame, const Sim::Player& player, engine::GameObject* view);
  void returnAimingGuide();

  std::vector<std::pair<engine::Ref<Thumbstick>, ThumbstickState>> thumbstickStates;
  float latestFireAngle = 0;
  float latestFireMagnitude = 0;
  bool isHealKitButtonClick = false;
  simkit::EntityRef playerEntityRef;
  engine::Ref<engine::GameObject> moveMarker;
  engine::Ref<AimingGuide> aimingGuide;
  std::optional<Sim::AimingGuideType> aimingGuideType;

  simkit::Runner* pollRunner = nullptr;
  std::optional<simkit::Runner::CallbackId> pollSubscription;
  std::optional<simkit::Runner::CallbackId> gameStarted;
  engine::Ref<engine::Behaviour> controller;
  std::optional<int64_t> controllerSubscription;
};

}  // namespace Krothals
