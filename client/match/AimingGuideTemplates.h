#pragma once
// Registers the aiming guides' templates ("Prefabs/Game/LineAimingGuide", "Prefabs/Game/ArcAimingGuide",
// "Prefabs/Game/CurveAimingGuide") with the resources. Each guide's meshes sit on children of its
// root, each with a mesh renderer whose material (shader kAimingGuideShader) has a white "_Color"
// that the vertex colours are multiplied by.
#include "platform/engine/Resources.h"

namespace engine {
class GameObject;
}
namespace render {
class MeshFilter;
}

namespace Krothals {

inline constexpr const char* kAimingGuideShader = "Krothals/AimingGuide";

void AddAimingGuideTemplates(engine::Resources& resources);

// A child of `root` named `name` with a mesh filter and a renderer of the guide material.
render::MeshFilter* AddAimingGuidePart(engine::GameObject& root, const char* name);

}  // namespace Krothals
