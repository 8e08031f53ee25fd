#pragma once
// A map marker: a point of a railway. Map scenes carry it; it does nothing while the game runs.
#include "platform/engine/Component.h"

namespace Krothals {

class RailwayPosition final : public engine::Component {};

}  // namespace Krothals
