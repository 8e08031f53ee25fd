#pragma once
// A marker: renderers and particle systems on an object that carries it keep their state when
// Utilities::SetVisible shows or hides the tree around them.
#include "platform/engine/Component.h"

namespace Krothals {

class IgnoreSetVisible final : public engine::Component {};

}  // namespace Krothals
