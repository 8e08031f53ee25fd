#pragma once
// Registers the kill feed's and the emoticons' authored templates with their placeholder sprites:
// the row, the bubble, the faces, and the kill feed's icons (units by type name, the danger zone,
// the train and the monsters).
#include "platform/engine/Resources.h"

namespace Krothals {

void AddSocialResources(engine::Resources& resources);

}  // namespace Krothals
