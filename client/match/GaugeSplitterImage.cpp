#include "GaugeSplitterImage.h"

#include <algorithm>

namespace Krothals {

void GaugeSplitterImage::OnPopulateMesh(ui::VertexHelper& vh) {
  if (!Sprite || Sprite->Width <= 0) {
    ui::Image::OnPopulateMesh(vh);
    return;
  }
  if (!(SplitWidth > 1)) return;
  const ui::Rect rect = GetDrawingRect();
  // Placeholder sprites fill their textures: the outer UV rectangle is (0, 0) to (1, 1).
  const float uMin = 0, uMax = 1, vMin = 0, vMax = 1;
  const float uvWidth = uMax - uMin;
  const float uLeft = std::max(0.0f, uMax - SplitWidth * uvWidth / static_cast<float>(Sprite->Width));
  const float right = rect.X + rect.Width;
  for (float x = rect.X; x < right; x += SplitWidth) {
    float quadRight = x + SplitWidth;
    float uRight = uMax;
    if (quadRight > right) {
      uRight -= uvWidth * (quadRight - right) / SplitWidth;
      quadRight = right;
    }
    vh.AddQuad({x, rect.Y}, {quadRight, rect.Y + rect.Height}, GetColor(), {uLeft, vMin}, {uRight, vMax});
  }
}

}  // namespace Krothals
