#pragma once
// The keys the event system reports (EventSystem::KeyDown, KeyUp): the ones a game binds, named
// after what is printed on them, whatever the keyboard layout.
#include <cstdint>

namespace ui {

enum class KeyCode : int32_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Space, Return, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
};

// One past the largest key's number.
inline constexpr int32_t KeyCodeCount = static_cast<int32_t>(KeyCode::RightAlt) + 1;

}  // namespace ui
