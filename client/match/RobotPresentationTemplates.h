#pragma once
// The robots' presentation stand-ins: the presentation component of each robot model, and the
// effects, sounds and interface templates the presentations take.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"

namespace Krothals {

class RobotClientData;

// Adds to the model `name` ("Sniper", "Sniper_1", ...) the presentation of its robot type: the
// base presentation for a name of no known type.
RobotClientData* AddRobotPresentation(engine::GameObject& root, const std::string& name);

// The effects, clips and interface templates of the robot presentations.
void AddRobotPresentationTemplates(engine::Resources& resources);

}  // namespace Krothals
