#pragma once
// The pilots' presentation stand-ins: the presentation component of each pilot model, and the
// effects and sounds the presentations take.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"

namespace Krothals {

class PilotClientData;

// Adds to the model `name` ("Medusa", "Medusa_1", ...) the presentation of its pilot type, with
// two signature sounds: the base presentation for a name of no known type.
PilotClientData* AddPilotPresentation(engine::GameObject& root, const std::string& name);

// The effects and clips of the pilot presentations. "Prefabs/Effects/wereWolfBuff_effect" holds
// the five orbs ("stack_0" to "stack_4", hidden), each with its light as its first child.
void AddPilotPresentationTemplates(engine::Resources& resources);

}  // namespace Krothals
