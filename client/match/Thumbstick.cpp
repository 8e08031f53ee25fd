#include "Thumbstick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Krothals {

namespace {

float Length(ui::Vector2 v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

float Clamp01(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

ui::RectTransform* RectOf(const engine::Component* c) { return c ? c->GetComponent<ui::RectTransform>() : nullptr; }

void SetAlpha(ui::Image* image, float alpha) {
  if (!image) return;
  ui::Color color = image->GetColor();
  color.A = alpha;
  image->SetColor(color);
}

void SetRaycast(ui::Image* image, bool on) {
  if (image) image->RaycastTarget = on;
}

}  // namespace

float Thumbstick::InverseLerp(float from, float to, float value) {
  if (!std::isfinite(from) || !std::isfinite(to) || from == to) return 0;
  return Clamp01((value - from) / (to - from));
}

float Thumbstick::Magnitude() const {
  // A dead zone of the whole travel or more (an InputRadius of 36 or less) or below none (a
  // negative one) leaves no aim; the curve would otherwise give an idle stick one.
  if (!(deadZone >= 0 && deadZone < 1)) return 0;
  return Clamp01(std::pow(InverseLerp(deadZone, 1, RawMagnitude), kMagnitudeExponent));
}

std::optional<int32_t> Thumbstick::TouchPointer() const {
  if (!touchEventData) return std::nullopt;
  return touchEventData->PointerId;
}

ui::Vector2 Thumbstick::ToStickPosition(ui::Vector2 canvasPoint, const ui::Rect& stickRect) const {
  const ui::RectTransform* background = RectOf(BackgroundImage.Get());
  const ui::Vector2 anchor = background ? background->AnchorMin : ui::Vector2{0.5f, 0.5f};
  return canvasPoint - (stickRect.Min() + ui::Vector2::Scale(stickRect.Size(), anchor));
}

ui::Vector2 Thumbstick::ScreenToStickPosition(ui::Vector2 screen) const {
  const ui::RectTransform* rect = GetComponent<ui::RectTransform>();
  if (!rect) return screen;
  const ui::Canvas* root = rect->RootCanvas();
  return ToStickPosition(root ? root->ScreenToCanvas(screen) : screen, rect->CanvasRect());
}

ui::Vector2 Thumbstick::StickPositionToScreen(ui::Vector2 position) const {
  const ui::RectTransform* rect = GetComponent<ui::RectTransform>();
  if (!rect) return position;
  const ui::Vector2 canvasPoint = position + ToStickPosition({0, 0}, rect->CanvasRect()) * -1.0f;
  const ui::Canvas* root = rect->RootCanvas();
  return root ? root->CanvasToScreen(canvasPoint) : canvasPoint;
}

bool Thumbstick::IsRaycastLocationValid(ui::Vector2 point, const ui::Rect& rect) const {
  if (!isEnabled || !hasItem || !rect.Contains(point)) return false;
  return Length(ToStickPosition(point, rect) - originPosition) <= static_cast<float>(InputRadius);
}

void Thumbstick::Awake() {
  if (const ui::Image* background = BackgroundImage.Get()) backgroundAlpha = background->GetColor().A;
}

void Thumbstick::OnEnable() {
  if (const ui::RectTransform* background = RectOf(BackgroundImage.Get())) originPosition = background->AnchoredPosition;
  deadZone = DeadZoneRadius / static_cast<float>(InputRadius);
  // Only the stick takes the pointer: the images under it would otherwise stand in its way.
  for (ui::Graphic* child : GetGameObject().GetComponentsInChildren<ui::Graphic>(true)) {
    if (child != this) child->RaycastTarget = false;
  }
}

void Thumbstick::OnDisable() {
  touchEventData.reset();
  RawMagnitude = 0;
}

void Thumbstick::Update() {
  onUpdate.Invoke(this);
  onFixedUpdate.Invoke(this);
}

void Thumbstick::SetIsEnabled(bool value) {
  if (value == isEnabled) return;
  isEnabled = value;
  SetAlpha(BackgroundImage.Get(), backgroundAlpha * (value ? 1.0f : 0.5f));
  SetRaycast(BackgroundImage.Get(), value);
  SetAlpha(HandleImage.Get(), value ? 1.0f : 0.5f);
  SetRaycast(HandleImage.Get(), value);
  SetRaycast(CooldownImage.Get(), value);
  if (!value && touchEventData) endTouch(touchEventData->Position);
  if (engine::GameObject* cover = DisableImage.Get()) cover->SetActive(!value);
}

void Thumbstick::SetHasItem(bool value) {
  if (value == hasItem) return;
  hasItem = value;
  if (engine::GameObject* cover = NoHaveItemButton.Get()) cover->SetActive(!value);
}

void Thumbstick::SetCooldown(float value) {
  cooldown = value;
  if (ui::Image* image = CooldownImage.Get()) image->SetFillAmount(Clamp01(value));
}

void Thumbstick::SetSprite(const std::shared_ptr<const engine::Sprite>& sprite) {
  if (!sprite) return;
  for (ui::Image* image : {HandleImage.Get(), CooldownImage.Get(), BackgroundImage.Get()}) {
    if (!image) continue;
    image->SetSprite(sprite);
    image->SetNativeSize();
  }
}

void Thumbstick::OnPointerDown(ui::PointerEventData& data) {
  if (touchEventData || !isEnabled || !hasItem) return;
  const ui::Vector2 position = ScreenToStickPosition(data.Position);
  touchStartPosition = position;
  touchEventData = data;
  touchIsClick = true;
  touchTime = GetApp().Time().UnscaledTime();
  if (Input != InputType::Button) {
    if (Position == PositionType::Fixed) {
      if (Length(position - originPosition) > static_cast<float>(HandleRadius)) touchIsClick = false;
    } else if (ui::RectTransform* background = RectOf(BackgroundImage.Get())) {
      background->AnchoredPosition = position;
    }
  }
  data.UseDragThreshold = false;
  touchEventData->UseDragThreshold = false;
  onPress.Invoke(this);
  OnDrag(data);
}

void Thumbstick::OnDrag(ui::PointerEventData& data) {
  if (!touchEventData || touchEventData->PointerId != data.PointerId) return;
  touchEventData->Position = data.Position;
  const ui::Vector2 position = ScreenToStickPosition(data.Position);
  // A Button reports no direction, so its touch stays a click however far it moves.
  if (Input == InputType::Button) return;
  if (touchIsClick) {
    if (Length(position - touchStartPosition) <= kClickSlop) return;
    touchIsClick = false;
  }
  const ui::RectTransform* background = RectOf(BackgroundImage.Get());
  const ui::Vector2 v = position - (background ? background->AnchoredPosition : originPosition);
  const float length = Length(v);
  const ui::Vector2 direction = length > 0 ? v / length : ui::Vector2{};
  const float raw = HandleRadius > 0 ? Clamp01(length / static_cast<float>(HandleRadius)) : (length > 0 ? 1.0f : 0.0f);
  Vector = direction;
  RawMagnitude = raw;
  Angle = length > 0 ? std::atan2(-direction.X, direction.Y) : 0;
  if (ui::RectTransform* handle = RectOf(HandleImage.Get())) {
    handle->AnchoredPosition = direction * (raw * static_cast<float>(HandleRadius));
  }
}

void Thumbstick::OnPointerUp(ui::PointerEventData& data) {
  if (!touchEventData || touchEventData->PointerId != data.PointerId) return;
  endTouch(data.Position);
}

void Thumbstick::endTouch(ui::Vector2 position) {
  touchEventData->Position = position;
  const bool isClick = touchIsClick;
  const double held = GetApp().Time().UnscaledTime() - touchTime;
  // The touch is no longer followed while the listeners run (one that disables the stick ends
  // nothing twice), but they still read the aim it ends with.
  touchEventData.reset();
  if (isClick && held <= kClickSeconds) onClick.Invoke(this);
  onRelease.Invoke(this, isClick);
  if (touchEventData) return;  // a listener began a new touch
  RawMagnitude = 0;
  resetPositions();
}

void Thumbstick::resetPositions() {
  if (ui::RectTransform* background = RectOf(BackgroundImage.Get())) background->AnchoredPosition = originPosition;
  if (ui::RectTransform* handle = RectOf(HandleImage.Get())) handle->AnchoredPosition = ui::Vector2{};
}

}  // namespace Krothals
