#include "Extensions.h"

#include <cctype>

#include "platform/engine/App.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"

namespace Krothals {

namespace EngineUIExtensions {

ui::Vector2 GetLocalPositionFromWorldPosition(const ui::Canvas& canvas, engine::Vector3 worldPosition) {
  const render::Camera* camera = render::Camera::Main(canvas.GetApp());
  if (!camera) {
    engine::Log::Error("GetLocalPositionFromWorldPosition: there is no main camera");
    return {};
  }
  const engine::Vector3 p = camera->WorldToViewportPoint(worldPosition);
  const ui::Vector2 s = canvas.CanvasRect().Size();
  return {s.X * p.X - s.X * 0.5f, s.Y * p.Y - s.Y * 0.5f};
}

}  // namespace EngineUIExtensions

namespace SceneObjectExtensions {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

engine::GameObject* FindByNameRecursively(const engine::GameObject* object, std::optional<std::string_view> name) {
  if (!object || !name) return nullptr;
  for (int32_t i = 0; i < object->ChildCount(); ++i) {
    engine::GameObject* child = object->Child(i);
    if (equalsIgnoringCase(child->Name(), *name)) return child;
    if (engine::GameObject* found = FindByNameRecursively(child, name)) return found;
  }
  return nullptr;
}

void SetLayerRecursively(engine::GameObject& object, int32_t layer) {
  object.SetLayer(layer);
  for (int32_t i = 0; i < object.ChildCount(); ++i) SetLayerRecursively(*object.Child(i), layer);
}

void SetLayerRecursively(engine::GameObject& object, std::string_view layerName) {
  const int32_t layer = engine::Layers::NameToLayer(layerName);
  if (layer < 0) {
    engine::Log::Error("Unknown layer: " + std::string(layerName));
    return;
  }
  SetLayerRecursively(object, layer);
}

}  // namespace SceneObjectExtensions

}  // namespace Krothals
