#pragma once
// The match's look as templates: the entity views ("Prefabs/EntityViews/<entity>"), the robot,
// pilot, NPC, item, projectile, train, container and sub-object models with their joints,
// animators and "_Color"/"_Flash" materials, the effects the views take (each ends itself after
// its lifetime), the sounds and the sprites the shell and the match name. The models are
// stand-ins that carry what the views look for, so that a test sees which one was chosen.
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

namespace engine {
class App;
}

namespace Krothals {

void AddEntityViewTemplates(engine::Resources& resources);

// A pooled effect that plays once and ends itself (back to the pool, or away) after `seconds`.
void MakeOneShotEffect(engine::GameObject& root, float seconds);
engine::Template::Builder OneShotEffect(float seconds);

// The shader of the stand-in models: "_Color" white and "_Flash" black by default. The
// petrification shader of the character view has the same properties.
void AddEntityViewShaders(engine::App& app);

// The model names registered under "Prefabs/Robots/" and "Prefabs/Pilots/".
const std::vector<std::string>& RobotModelNames();
const std::vector<std::string>& PilotModelNames();

}  // namespace Krothals
