#pragma once
// Pointer and keyboard input of an App's UI. The windowed front end (or a test) reports pointers
// as they go down, move and go up, in screen pixels from the lower-left corner; the event system
// sends the events at once (EventHandlers.h for who receives them):
//
//   down   OnPointerDown to the object under the pointer (Raycaster: the topmost target); the
//          object that takes it, or else the one that would take a click, is the press. The
//          object that would take a drag gets OnInitializePotentialDrag.
//   move   once the pointer is DragThreshold pixels from where it went down (at once when the
//          drag handler turned UseDragThreshold off), OnBeginDrag and then, on this and every
//          later move, OnDrag with the pointer's delta. A drag taken by another object than the
//          press ends the press: the press gets OnPointerUp and no click follows.
//   up     OnPointerUp to the press; OnPointerClick to it when the pointer is released over the
//          same click taker; OnEndDrag to the drag.
//
// Pointers are independent (each id is one touch; ids from 0 up). The mouse's buttons are the
// pointers MouseLeft, MouseRight and MouseMiddle. A test can act on a widget directly: Click taps
// the centre of its rectangle through this same path, so whatever lies on top gets the tap.
//
// After the widgets had a pointer report, OnPointer tells the listeners of it, with what took the
// press: a second source of input (mouse bindings) acts on presses no widget took.
//
// Keys are reported as they go down and up (KeyDown, KeyUp): OnKey tells the listeners at once, and
// IsKeyDown answers until the key goes up. A report that changes nothing (a second down, an up of
// a key that is up, a key outside KeyCode) is dropped.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "EventHandlers.h"
#include "KeyCode.h"
#include "Vector2.h"
#include "platform/engine/App.h"
#include "platform/engine/AppSystem.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace ui {

class InputField;
class RectTransform;

class EventSystem final : public engine::AppSystem {
 public:
  explicit EventSystem(engine::App& app) : app_(app) {}
  static EventSystem& Of(engine::App& app) { return app.System<EventSystem>(); }

  // Pixels a pointer moves before a drag begins.
  int32_t DragThreshold = 10;

  static constexpr int32_t MouseLeft = -1;
  static constexpr int32_t MouseRight = -2;
  static constexpr int32_t MouseMiddle = -3;

  enum class PointerPhase { Down, Move, Up };
  engine::Event<PointerPhase, const PointerEventData&> OnPointer;

  void PointerDown(int32_t pointerId, Vector2 screen);
  void PointerMove(int32_t pointerId, Vector2 screen);
  void PointerUp(int32_t pointerId, Vector2 screen);
  // The pointer while it is down, or none.
  const PointerEventData* Pointer(int32_t pointerId) const;
  // Whether a pointer went down in the current frame (one reported between frames counts for the
  // next frame), and where the last such one did.
  bool PressedThisFrame(Vector2* where = nullptr) const;

  // Down and up at one point; the object that took the click, or none.
  engine::GameObject* Tap(Vector2 screen, int32_t pointerId = 0);
  // Down at `from`, `steps` even moves to `to`, up there.
  void Drag(Vector2 from, Vector2 to, int32_t steps = 4, int32_t pointerId = 0);
  // The centre of a rectangle on the screen.
  static Vector2 ScreenCenter(const RectTransform& rect);
  // A tap on the centre of `widget`'s rectangle: true when the click reached the widget itself.
  bool Click(const engine::GameObject& widget);
  // A drag from the centre of `widget`'s rectangle by `delta` pixels.
  void DragBy(const engine::GameObject& widget, Vector2 delta, int32_t steps = 4, int32_t pointerId = 0);

  // Keyboard: text to the focused input field; false when none is focused or it refuses.
  bool TypeText(std::string_view text);
  bool Submit();
  InputField* Focused() const { return focused_.Get(); }

  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  bool IsKeyDown(KeyCode key) const;
  // Either shift key.
  bool IsShiftDown() const { return IsKeyDown(KeyCode::LeftShift) || IsKeyDown(KeyCode::RightShift); }
  // Every key down, then every key up: a window that loses the keyboard's focus reports this.
  void ReleaseAllKeys();
  // (key, down) for every report that changed a key.
  engine::Event<KeyCode, bool> OnKey;

 private:
  friend class InputField;
  void setFocused(InputField* field);
  void clearFocused(InputField* field);

  struct Active {
    PointerEventData Data;
  };
  Active* find(int32_t pointerId);

  void setKey(KeyCode key, bool down);

  engine::App& app_;
  std::vector<Active> pointers_;
  std::array<bool, KeyCodeCount> keys_{};
  engine::Ref<InputField> focused_;
  engine::Ref<engine::GameObject> lastClick_;
  int64_t pressFrame_ = -1;
  Vector2 pressPosition_;
};

}  // namespace ui
