#pragma once
// A placeholder image: a name and a native size, so code that picks and sizes sprites runs headless,
// and, when given one, its alpha channel, so that what takes pointer input only where it is drawn
// (Image's alpha hit test) does so headless too.
#include <cstdint>
#include <vector>

#include "Resource.h"

namespace engine {

class Sprite final : public Resource {
 public:
  Sprite(int32_t width, int32_t height) : Width(width), Height(height) {}
  int32_t Width;   // pixels
  int32_t Height;  // pixels
  // Width × Height alpha values (0 transparent, 255 opaque), rows from the bottom up; empty for
  // none (opaque all over).
  std::vector<uint8_t> AlphaMask;

  // The alpha (0 to 1) of the pixel at (x, y) from the lower-left corner; 1 without a mask or
  // outside the picture.
  float AlphaAt(int32_t x, int32_t y) const {
    if (AlphaMask.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height) || x < 0 || y < 0 || x >= Width ||
        y >= Height)
      return 1;
    return static_cast<float>(AlphaMask[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]) / 255.0f;
  }
};

}  // namespace engine
