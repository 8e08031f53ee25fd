#pragma once
// A colour with alpha, each channel in [0, 1] (the engine's, shared with the render toolkit).
#include "platform/engine/Color.h"

namespace ui {

using Color = engine::Color;

}  // namespace ui
