#include "ImageWithFrames.h"

namespace Krothals {

int32_t ImageWithFrames::Frame() const {
  const ui::Image* image = Image.Get();
  if (!image || !image->Sprite) return -1;
  for (size_t i = 0; i < Frames.size(); ++i) {
    if (Frames[i] == image->Sprite) return static_cast<int32_t>(i);
  }
  return -1;
}

void ImageWithFrames::SetFrame(int32_t index) {
  ui::Image* image = Image.Get();
  if (!image) return;
  std::shared_ptr<const engine::Sprite> sprite;
  if (index >= 0 && static_cast<size_t>(index) < Frames.size()) sprite = Frames[static_cast<size_t>(index)];
  image->SetSprite(sprite);
  image->SetEnabled(sprite != nullptr);
}

}  // namespace Krothals
