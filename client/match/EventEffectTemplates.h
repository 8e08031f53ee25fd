#pragma once
// The stand-ins of what the event listener and the voice controller load: the effects of the
// effect-event table, the power-crown music object, the showdown sound and every pilot's voice
// clips.
#include "platform/engine/Resources.h"

namespace Krothals {

void AddEventEffectTemplates(engine::Resources& resources);

}  // namespace Krothals
