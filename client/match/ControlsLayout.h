#pragma once
// The match scene's touch controls: the move stick at the lower left, the three fire sticks and the
// heal-kit button at the lower right, the power-level frames over the robot-attack and pilot-skill
// sticks, and the covers shown while a stick is disabled or its power item is missing. Also the
// templates and placeholder resources they use: the move marker, the grade flash, the skill icons
// and the level-up sounds.
#include "platform/engine/Resources.h"

namespace engine {
class GameObject;
}

namespace Krothals {

class LocalInput;

inline constexpr const char* kControlSpritePath = "Sprites/Ingame/";

void AddControlResources(engine::Resources& resources);

// Builds the controls under `canvas`, and LocalInput with the keyboard and mouse bindings on
// `host`, an object after the match controller (its after-frame work reads the views the
// controller has placed). Meant for a scene or template builder: the behaviours wake once the tree
// is finished.
LocalInput* BuildControls(engine::GameObject& canvas, engine::GameObject& host);

}  // namespace Krothals
