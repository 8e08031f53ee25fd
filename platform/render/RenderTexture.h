#pragma once
// A texture a camera draws into (Camera::TargetTexture) and a raw image shows: its size in pixels
// and the bits of its depth buffer (0: none).
#include <cstdint>

#include "platform/engine/Resource.h"

namespace render {

class RenderTexture final : public engine::Resource {
 public:
  RenderTexture(int32_t width, int32_t height, int32_t depth) : Width(width), Height(height), Depth(depth) {}
  int32_t Width;
  int32_t Height;
  int32_t Depth;
};

}  // namespace render
