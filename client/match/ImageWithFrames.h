#pragma once
// An image that shows one of a list of sprites (the power-level frames of a fire stick). The image
// is enabled exactly while it shows a sprite.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Image.h"

namespace Krothals {

class ImageWithFrames : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<ui::Image> Image;
  std::vector<std::shared_ptr<const engine::Sprite>> Frames;

  // The index in Frames of the image's sprite (the first entry holding it); -1 without an image, a
  // sprite, or a sprite that is not in the list.
  int32_t Frame() const;
  // Shows Frames[index]; an index outside the list clears the sprite.
  void SetFrame(int32_t index);
};

}  // namespace Krothals
