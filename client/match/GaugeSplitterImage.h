#pragma once
// The tick overlay of a gauge: an image drawn as a row of quads SplitWidth pixels wide from the
// left edge of its drawing rectangle, each showing the rightmost SplitWidth pixels of the sprite
// (the tick mark), the last one cut at the right edge.
//
// Without a sprite, or with one 0 pixels wide, it draws as a plain image; with SplitWidth of 1 or
// less (or not a number) it draws nothing.
#include "platform/ui/Image.h"

namespace Krothals {

class GaugeSplitterImage : public ui::Image {
 public:
  // Pixels between ticks.
  float SplitWidth = 0;

 protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;
};

}  // namespace Krothals
