#pragma once
// A placeholder image: a name and a native size, so code that picks and sizes sprites runs headless.
#include <cstdint>

#include "Resource.h"

namespace engine {

class Sprite final : public Resource {
 public:
  Sprite(int32_t width, int32_t height) : Width(width), Height(height) {}
  int32_t Width;   // pixels
  int32_t Height;  // pixels
};

}  // namespace engine
