#pragma once
// A placeholder sound: a name and a length, so code that picks and times sounds runs headless.
#include "Resource.h"

namespace engine {

class AudioClip final : public Resource {
 public:
  explicit AudioClip(double length) : Length(length) {}
  double Length;  // seconds
};

}  // namespace engine
