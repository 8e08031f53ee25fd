#pragma once
// An axis-aligned rectangle: its lower-left corner and its size.
#include "Vector2.h"

namespace ui {

struct Rect {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;

  constexpr Vector2 Min() const { return {X, Y}; }
  constexpr Vector2 Max() const { return {X + Width, Y + Height}; }
  constexpr Vector2 Size() const { return {Width, Height}; }
  constexpr Vector2 Center() const { return {X + Width / 2, Y + Height / 2}; }
  // Edges included, so a point on the border of two rectangles hits both.
  constexpr bool Contains(Vector2 p) const { return p.X >= X && p.X <= X + Width && p.Y >= Y && p.Y <= Y + Height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace ui
