#pragma once
// Keyboard and mouse as a second source of the match controls' touches, for the windowed client.
// Each binding drives its stick through the stick's own touch handlers, so the stick's rules (dead
// zone, click slop, click time, enabled and item gating) are the same as for a finger:
//
//   move keys (W A S D and the arrows)  a touch on the move stick held at its origin plus the
//                                       keys' direction times HandleRadius; up when no key is held
//   left drag                           a touch on Fire1Thumbstick (robot attack)
//   right drag                          a touch on Fire2Thumbstick (robot skill)
//   Shift + left drag                   a touch on Fire3Thumbstick (pilot skill)
//   E                                   a click on the heal-kit button
//
// A mouse touch begins at the stick's origin and follows the mouse's travel from where its button
// went down; it is taken only where no widget took the press (a press on a stick is that stick's
// own touch). The keys' touch uses pointer id kKeyPointer; the mouse's, its button's id.
#include <cstdint>
#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/KeyCode.h"

namespace Krothals {

class LocalInput;
class Thumbstick;

class KeyboardMouseInput : public engine::Behaviour {
 public:
  static constexpr int32_t kKeyPointer = -100;

  // Authored.
  engine::Ref<LocalInput> Controls;
  ui::KeyCode MoveUp = ui::KeyCode::W, MoveDown = ui::KeyCode::S, MoveLeft = ui::KeyCode::A, MoveRight = ui::KeyCode::D;
  ui::KeyCode HealKey = ui::KeyCode::E;

  // The stick a mouse touch of `pointerId` with shift `shift` goes to; none for other pointers.
  Thumbstick* StickFor(int32_t pointerId, bool shift) const;
  // The move keys' direction: (right - left, up - down), not normalised.
  ui::Vector2 MoveDirection() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct MouseTouch {
    int32_t PointerId = 0;
    engine::Ref<Thumbstick> Stick;
    ui::Vector2 PressPosition;  // screen
    ui::Vector2 Origin;         // the stick's origin on the screen
  };

  void onKey(ui::KeyCode key, bool down);
  void onPointer(ui::EventSystem::PointerPhase phase, const ui::PointerEventData& data);
  void updateMoveTouch();
  MouseTouch* find(int32_t pointerId);

  std::optional<engine::Event<ui::KeyCode, bool>::Subscription> keySubscription;
  std::optional<engine::Event<ui::EventSystem::PointerPhase, const ui::PointerEventData&>::Subscription> pointerSubscription;
  bool moveHeld = false;
  std::optional<MouseTouch> mouse[2];
};

}  // namespace Krothals
