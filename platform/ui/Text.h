#pragma once
// A text. Value is kept exactly as written: with RichText its markup tags ("<color=#ff0>...</color>")
// are for the renderer to interpret, never stripped here. A text takes no pointer input unless
// asked (labels lie on the buttons they name).
#include <string>

#include "Graphic.h"

namespace ui {

class Text : public Graphic {
 public:
  std::string Value;
  bool RichText = true;

  Text() { RaycastTarget = false; }
};

}  // namespace ui
