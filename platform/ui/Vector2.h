#pragma once
// A point or size on a canvas, in canvas units (x to the right, y up).
namespace ui {

struct Vector2 {
  float X = 0;
  float Y = 0;

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }

  constexpr Vector2 operator+(Vector2 o) const { return {X + o.X, Y + o.Y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {X - o.X, Y - o.Y}; }
  constexpr Vector2 operator*(float s) const { return {X * s, Y * s}; }
  constexpr Vector2 operator/(float s) const { return {X / s, Y / s}; }
  constexpr bool operator==(const Vector2&) const = default;

  // Component-wise product.
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.X * b.X, a.Y * b.Y}; }
};

}  // namespace ui
