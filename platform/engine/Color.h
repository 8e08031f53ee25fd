#pragma once
// A colour with alpha, each channel in [0, 1]: the UI toolkit's graphics and the render toolkit's
// materials share it.
namespace engine {

struct Color {
  float R = 1;
  float G = 1;
  float B = 1;
  float A = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace engine
