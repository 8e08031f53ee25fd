#pragma once
// Registers the in-match HUD's authored templates (overhead bar, ground marker, damage number,
// looting pie) and their placeholder sprites and sound with the resources.
#include "platform/engine/Resources.h"

namespace Krothals {

void AddHudResources(engine::Resources& resources);

}  // namespace Krothals
