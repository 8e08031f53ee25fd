#pragma once
// An image: the name of the sprite it shows (empty: a plain rectangle in its colour).
#include <string>

#include "Graphic.h"

namespace ui {

class Image : public Graphic {
 public:
  std::string SpriteName;
};

}  // namespace ui
