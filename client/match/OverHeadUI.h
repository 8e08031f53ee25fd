#pragma once
// The bar above a character or cargo container (template "Prefabs/Game/OverHeadUI", pooled):
// name, summed level, HP and shield gauges with a tick every 500 points and a trailing fill that
// drains after a loss, the shield grade, and the notice of a missing power item. It follows an
// object of the world: after every frame it sits at that object's screen point (plus `offset`) on
// the canvas of NameText, under the match controller's 3D-UI root.
#include <cstdint>
#include <memory>
#include <vector>

#include "GaugeSplitterImage.h"
#include "client/shell/PathAttribute.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "simulation/model/Character.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class OverHeadUI : public engine::Behaviour {
 public:
  static constexpr PathAttribute<OverHeadUI> TemplatePath{"Prefabs/Game/OverHeadUI"};
  static constexpr int32_t hpSeperateSize = 500;      // points per tick
  static constexpr float splitterBorderWidth = 2.0f;  // pixels of a tick border
  static constexpr double kDrainSeconds = 0.5;

  // Authored.
  engine::Ref<ui::CanvasGroup> CanvasGroup;
  engine::Ref<ui::Text> NameText;
  engine::Ref<engine::GameObject> LevelGroup;
  engine::Ref<ui::Text> LevelText;
  engine::Ref<engine::GameObject> ShieldGroup;
  engine::Ref<GaugeSplitterImage> ShieldMaskImage;
  engine::Ref<GaugeSplitterImage> HealthMaskImage;
  engine::Ref<ui::Image> ShieldFillImage;
  engine::Ref<ui::Image> HealthFillImage;
  engine::Ref<ui::Image> ShieldBackFillImage;
  engine::Ref<ui::Image> HealthBackFillImage;
  engine::Ref<ui::Image> ShieldGrade;
  engine::Ref<ui::Image> ShieldGradeIcon;
  std::vector<std::shared_ptr<const engine::Sprite>> ShieldSprites;      // by shield level
  std::vector<std::shared_ptr<const engine::Sprite>> ShieldIconSprites;  // by shield level
  engine::Ref<ui::Image> ItemNoticeImage;
  std::shared_ptr<const engine::Sprite> RobotPowerNoticeSprite;
  std::shared_ptr<const engine::Sprite> PilotPowerNoticeSprite;

  // Parents the bar under the match controller's 3D-UI root (keeping its local placement), follows
  // `follow` at `offset`, forgets the shield level shown and shows the bar.
  void Initialize(engine::GameObject* follow, engine::Vector3 offset);
  void SetVisible(bool visible);
  void UpdateData(Sim::Frame& frame, const Sim::Character& character);
  // Fill and ticks only for a maximum above 0; the trailing fill jumps up on a gain and drains on
  // a loss (the drain restarts from where it stands).
  void SetHealth(int32_t value, int32_t max);
  void SetShield(int32_t value, int32_t max);
  void SetShieldSprite(int32_t level);
  void ShowRobotPowerNotice();
  void ShowPilotPowerNotice();
  void OnItemNoticeImageTweenCompleted();

  // The tick spacing for a gauge of `max` points whose mask is `maskWidth` pixels wide.
  static float TickSpacing(int32_t max, float maskWidth);

  engine::GameObject* FollowObject() const { return followObject.Get(); }
  int32_t CurrentHP() const { return currentHP; }
  int32_t CurrentShield() const { return currentShield; }
  int32_t CurrentShieldLevel() const { return currentShieldLevel; }

  // The authored template, with its sprites from these paths (+ level for the shield grades).
  static constexpr const char* kShieldSpritePath = "Sprites/Game/OverHead_Shield";
  static constexpr const char* kShieldIconSpritePath = "Sprites/Game/OverHead_ShieldIcon";
  static constexpr int32_t kShieldSpriteCount = 5;  // levels 0 to 4 (4: the top shield item)
  static constexpr const char* kTickSpritePath = "Sprites/Game/OverHead_Tick";
  static constexpr const char* kRobotPowerNoticePath = "Sprites/Game/OverHead_RobotPowerNotice";
  static constexpr const char* kPilotPowerNoticePath = "Sprites/Game/OverHead_PilotPowerNotice";
  static void BuildTemplate(engine::GameObject& root);

 protected:
  void LateUpdate() override;

 private:
  struct Gauge {
    engine::Ref<GaugeSplitterImage> Mask;
    engine::Ref<ui::Image> Fill;
    engine::Ref<ui::Image> BackFill;
  };
  // Returns whether the value changed.
  void setGauge(const Gauge& gauge, int32_t value, int32_t max, int32_t& current, engine::RoutineHandle& drain);
  static engine::Routine processBackFillImageChange(OverHeadUI* self, engine::Ref<ui::Image> fill,
                                                    engine::Ref<ui::Image> backFill);
  void showNotice(const std::shared_ptr<const engine::Sprite>& sprite);

  engine::Ref<engine::GameObject> followObject;
  engine::Vector3 offset;
  int32_t currentShield = 0;
  int32_t currentShieldLevel = -1;
  int32_t currentHP = 0;
  engine::RoutineHandle healthDrain;  // "ProcessHealthBackFillImageChange"
  engine::RoutineHandle shieldDrain;  // "ProcessShieldBackFillImageChange"
  bool warnedShieldLevel = false;
};

}  // namespace Krothals
