#pragma once
// An image of a texture (a render texture that a camera draws into, render/RenderTexture.h), with
// the part of the texture it shows in UV units.
#include <memory>

#include "Graphic.h"
#include "Rect.h"
#include "platform/engine/Resource.h"

namespace ui {

class RawImage : public Graphic {
 public:
  std::shared_ptr<const engine::Resource> Texture;
  Rect UvRect{0, 0, 1, 1};
};

}  // namespace ui
