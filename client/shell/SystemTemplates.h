#pragma once
// Registers the shell's authored system templates ("Prefabs/System/...") with the resources.
#include "platform/engine/Resources.h"

namespace Krothals {

void AddSystemTemplates(engine::Resources& resources);

}  // namespace Krothals
