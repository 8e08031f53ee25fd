#pragma once
// The reusable touch stick of the match controls: a round touch area that follows one pointer at a
// time, with a background that jumps to the touch (Float) or stays put (Fixed), a handle that
// follows the drag, a radial cooldown fill and the covers shown while the stick is disabled or its
// item is missing. It draws nothing itself; its child images are the visuals.
//
// Positions are taken in the background's anchored space (the point relative to the spot the
// background's anchor gives it in the stick's rectangle), in canvas units, so the background's
// AnchoredPosition and a touch compare directly.
//
// Touch rules (one touch at a time; other pointers' events are ignored):
//   down    taken only while idle, enabled, with the item, and within InputRadius of the origin.
//           A Fixed stick's touch farther than HandleRadius from the origin is no click from the
//           start; a Float stick's background moves to the touch. onPress, then a drag.
//   drag    while the touch is a click, a move of more than kClickSlop from where it went down
//           ends the click and a smaller one changes nothing; otherwise direction and magnitude
//           follow the touch. A Button keeps neither, never moves its handle, and its touch stays
//           a click however far it moves (it has no aim to release instead).
//   up      onClick when the touch was a click of at most kClickSeconds (unscaled); onRelease
//           always, with whether it was a click; then everything goes back to rest.
//
// onUpdate is raised every frame. The engine has no physics step: onFixedUpdate, the fourth event,
// is raised once per frame right after onUpdate.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace Krothals {

class Thumbstick : public ui::Graphic,
                   public ui::IRaycastFilter,
                   public ui::IPointerDownHandler,
                   public ui::IDragHandler,
                   public ui::IPointerUpHandler {
 public:
  enum class InputType : int32_t { MainStick = 0, SubStick = 1, Button = 2 };
  enum class PositionType : int32_t { Fixed = 0, Float = 1 };

  // UI units around the origin that stay a dead zone.
  static constexpr float DeadZoneRadius = 36;
  // UI units a click may wander before it becomes a drag.
  static constexpr float kClickSlop = 16;
  // Unscaled seconds a touch may last and still raise onClick.
  static constexpr double kClickSeconds = 1.0;
  static constexpr float kMagnitudeExponent = 1.333f;

  // Authored.
  InputType Input = InputType::SubStick;
  PositionType Position = PositionType::Float;
  int32_t InputRadius = 200;
  int32_t HandleRadius = 100;
  engine::Ref<ui::Image> BackgroundImage;
  engine::Ref<ui::Image> HandleImage;
  engine::Ref<ui::Image> CooldownImage;
  engine::Ref<engine::GameObject> NoHaveItemButton;
  engine::Ref<engine::GameObject> DisableImage;

  engine::Event<Thumbstick*> onUpdate;
  engine::Event<Thumbstick*> onFixedUpdate;
  engine::Event<Thumbstick*> onClick;
  engine::Event<Thumbstick*> onPress;
  engine::Event<Thumbstick*, bool> onRelease;

  // Unit direction of the last drag; Angle = atan2(-x, y) of it (0 for a zero vector).
  ui::Vector2 Vector;
  float Angle = 0;
  // Drag distance / HandleRadius, clamped to 0..1.
  float RawMagnitude = 0;

  float Horizontal() const { return Vector.X; }
  float Vertical() const { return Vector.Y; }
  // 0 inside the dead zone, rising to 1 at the handle's full travel on a curve; always 0 when the
  // dead zone is not within 0..1 (an InputRadius of 36 or less).
  float Magnitude() const;
  bool IsHolding() const { return touchEventData.has_value(); }
  bool IsDragging() const { return RawMagnitude >= deadZone; }

  bool IsEnabled() const { return isEnabled; }
  void SetIsEnabled(bool value);
  bool HasItem() const { return hasItem; }
  void SetHasItem(bool value);
  float Cooldown() const { return cooldown; }
  void SetCooldown(float value);
  // Puts the sprite on the handle, cooldown and background images at their native size; nothing
  // for none.
  void SetSprite(const std::shared_ptr<const engine::Sprite>& sprite);

  // Where `value` lies from `from` (0) to `to` (1), clamped; 0 when the ends are equal or not
  // finite (an InputRadius of 36 or 0 leaves no travel beyond the dead zone).
  static float InverseLerp(float from, float to, float value);

  // The point (canvas units) in the background's anchored space.
  ui::Vector2 ToStickPosition(ui::Vector2 canvasPoint, const ui::Rect& stickRect) const;
  // A screen point in the same space.
  ui::Vector2 ScreenToStickPosition(ui::Vector2 screen) const;
  // The screen point of a position in that space: how a second source of touches (keys, mouse)
  // aims at the stick.
  ui::Vector2 StickPositionToScreen(ui::Vector2 position) const;
  ui::Vector2 OriginPosition() const { return originPosition; }
  float DeadZone() const { return deadZone; }
  // The pointer being followed, or none.
  std::optional<int32_t> TouchPointer() const;

  bool IsRaycastLocationValid(ui::Vector2 point, const ui::Rect& rect) const override;
  void OnPointerDown(ui::PointerEventData& data) override;
  void OnDrag(ui::PointerEventData& data) override;
  void OnPointerUp(ui::PointerEventData& data) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Draws nothing.
  void OnPopulateMesh(ui::VertexHelper&) override {}

 private:
  // The end of the followed touch at `position`, as a pointer-up.
  void endTouch(ui::Vector2 position);
  void resetPositions();

  ui::Vector2 originPosition;
  std::optional<ui::PointerEventData> touchEventData;
  double touchTime = 0;
  ui::Vector2 touchStartPosition;
  bool touchIsClick = false;
  bool isEnabled = true;
  bool hasItem = true;
  float cooldown = 0;
  float backgroundAlpha = 1;
  float deadZone = DeadZoneRadius / 200.0f;
};

}  // namespace Krothals
