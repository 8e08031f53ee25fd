#include "KeyboardMouseInput.h"

#include <cmath>

#include "LocalInput.h"
#include "Thumbstick.h"
#include "platform/engine/App.h"

namespace Krothals {

namespace {

ui::PointerEventData Touch(int32_t pointerId, ui::Vector2 screen) {
  ui::PointerEventData data;
  data.PointerId = pointerId;
  data.Position = screen;
  data.PressPosition = screen;
  return data;
}

bool IsMove(const KeyboardMouseInput& self, ui::KeyCode key) {
  return key == self.MoveUp || key == self.MoveDown || key == self.MoveLeft || key == self.MoveRight ||
         key == ui::KeyCode::UpArrow || key == ui::KeyCode::DownArrow || key == ui::KeyCode::LeftArrow ||
         key == ui::KeyCode::RightArrow;
}

}  // namespace

void KeyboardMouseInput::OnEnable() {
  ui::EventSystem& events = ui::EventSystem::Of(GetApp());
  keySubscription = events.OnKey.Add([self = engine::Ref<KeyboardMouseInput>(this)](ui::KeyCode key, bool down) {
    if (self) self->onKey(key, down);
  });
  pointerSubscription = events.OnPointer.Add(
      [self = engine::Ref<KeyboardMouseInput>(this)](ui::EventSystem::PointerPhase phase, const ui::PointerEventData& data) {
        if (self) self->onPointer(phase, data);
      });
}

void KeyboardMouseInput::OnDisable() {
  ui::EventSystem& events = ui::EventSystem::Of(GetApp());
  if (keySubscription) events.OnKey.Remove(*keySubscription);
  if (pointerSubscription) events.OnPointer.Remove(*pointerSubscription);
  keySubscription.reset();
  pointerSubscription.reset();
  // The touches end as the pointers would have.
  Thumbstick* move = Controls ? Controls->MoveThumbstick.Get() : nullptr;
  if (move && moveHeld) {
    ui::PointerEventData up = Touch(kKeyPointer, move->StickPositionToScreen(move->OriginPosition()));
    move->OnPointerUp(up);
  }
  moveHeld = false;
  for (auto& touch : mouse) {
    if (touch && touch->Stick) {
      ui::PointerEventData up = Touch(touch->PointerId, touch->Origin);
      touch->Stick->OnPointerUp(up);
    }
    touch.reset();
  }
}

ui::Vector2 KeyboardMouseInput::MoveDirection() const {
  const ui::EventSystem& events = ui::EventSystem::Of(GetApp());
  auto held = [&](ui::KeyCode a, ui::KeyCode b) { return events.IsKeyDown(a) || events.IsKeyDown(b) ? 1.0f : 0.0f; };
  return ui::Vector2{held(MoveRight, ui::KeyCode::RightArrow) - held(MoveLeft, ui::KeyCode::LeftArrow),
                     held(MoveUp, ui::KeyCode::UpArrow) - held(MoveDown, ui::KeyCode::DownArrow)};
}

Thumbstick* KeyboardMouseInput::StickFor(int32_t pointerId, bool shift) const {
  LocalInput* controls = Controls.Get();
  if (!controls) return nullptr;
  if (pointerId == ui::EventSystem::MouseLeft) return shift ? controls->Fire3Thumbstick.Get() : controls->Fire1Thumbstick.Get();
  if (pointerId == ui::EventSystem::MouseRight) return controls->Fire2Thumbstick.Get();
  return nullptr;
}

void KeyboardMouseInput::onKey(ui::KeyCode key, bool down) {
  if (IsMove(*this, key)) {
    updateMoveTouch();
    return;
  }
  if (key == HealKey && down && Controls) {
    if (ui::Button* heal = Controls->HealKitUseButton.Get()) heal->Click();
  }
}

void KeyboardMouseInput::updateMoveTouch() {
  Thumbstick* move = Controls ? Controls->MoveThumbstick.Get() : nullptr;
  if (!move) return;
  const ui::Vector2 origin = move->OriginPosition();
  const ui::Vector2 direction = MoveDirection();
  const float length = std::sqrt(direction.X * direction.X + direction.Y * direction.Y);
  if (length == 0) {
    if (moveHeld) {
      ui::PointerEventData up = Touch(kKeyPointer, move->StickPositionToScreen(origin));
      move->OnPointerUp(up);
    }
    moveHeld = false;
    return;
  }
  const ui::Vector2 target = move->StickPositionToScreen(origin + direction * (static_cast<float>(move->HandleRadius) / length));
  if (!moveHeld || move->TouchPointer() != kKeyPointer) {
    ui::PointerEventData down = Touch(kKeyPointer, move->StickPositionToScreen(origin));
    move->OnPointerDown(down);
    moveHeld = move->TouchPointer() == kKeyPointer;
    if (!moveHeld) return;  // the stick follows another touch, or takes none now
  }
  ui::PointerEventData drag = Touch(kKeyPointer, target);
  move->OnDrag(drag);
}

KeyboardMouseInput::MouseTouch* KeyboardMouseInput::find(int32_t pointerId) {
  for (auto& touch : mouse) {
    if (touch && touch->PointerId == pointerId) return &*touch;
  }
  return nullptr;
}

void KeyboardMouseInput::onPointer(ui::EventSystem::PointerPhase phase, const ui::PointerEventData& data) {
  using Phase = ui::EventSystem::PointerPhase;
  if (phase == Phase::Down) {
    if (data.PointerPress) return;  // a widget took it
    const bool shift = ui::EventSystem::Of(GetApp()).IsShiftDown();
    Thumbstick* stick = StickFor(data.PointerId, shift);
    if (!stick || find(data.PointerId)) return;
    const ui::Vector2 origin = stick->StickPositionToScreen(stick->OriginPosition());
    ui::PointerEventData down = Touch(data.PointerId, origin);
    stick->OnPointerDown(down);
    if (stick->TouchPointer() != data.PointerId) return;
    auto& slot = data.PointerId == ui::EventSystem::MouseLeft ? mouse[0] : mouse[1];
    slot = MouseTouch{data.PointerId, stick, data.PressPosition, origin};
    return;
  }
  MouseTouch* touch = find(data.PointerId);
  if (!touch) return;
  Thumbstick* stick = touch->Stick.Get();
  ui::PointerEventData event = Touch(data.PointerId, touch->Origin + (data.Position - touch->PressPosition));
  if (phase == Phase::Up) {
    (data.PointerId == ui::EventSystem::MouseLeft ? mouse[0] : mouse[1]).reset();
    if (stick) stick->OnPointerUp(event);
  } else if (stick) {
    stick->OnDrag(event);
  }
}

}  // namespace Krothals
