#include "Raycaster.h"

#include <cstdint>
#include <vector>

#include "Button.h"
#include "Canvas.h"
#include "RectTransform.h"
#include "platform/engine/App.h"

namespace ui {

namespace {

struct Best {
  Graphic* Hit = nullptr;
  int32_t Order = 0;
};

// Walks one subtree in drawing order; `canvas` sorts it, `root` converts the point.
void Visit(const engine::GameObject& object, const Canvas* canvas, const Canvas* root, Vector2 screen, Best& best) {
  if (!object.ActiveInHierarchy()) return;
  if (const Canvas* own = object.GetComponent<Canvas>()) {
    canvas = own;
    if (!root) root = own;
  }
  if (canvas) {
    const Vector2 point = root->ScreenToCanvas(screen);
    const RectTransform* rect = object.GetComponent<RectTransform>();
    for (Graphic* g : object.GetComponents<Graphic>()) {
      if (!g->RaycastTarget || !g->IsActiveAndEnabled() || !rect) continue;
      // Later in drawing order is on top at equal sort order, hence >=.
      if (rect->CanvasRect().Contains(point) && (!best.Hit || canvas->SortOrder >= best.Order)) {
        best.Hit = g;
        best.Order = canvas->SortOrder;
      }
    }
  }
  for (int32_t i = 0; i < object.ChildCount(); ++i) Visit(*object.Child(i), canvas, root, screen, best);
}

}  // namespace

Graphic* Raycaster::Raycast(engine::App& app, Vector2 screenPoint) {
  std::vector<engine::Scene*> scenes = app.Scenes().LoadedScenes();
  scenes.push_back(&app.Scenes().PersistentScene());
  Best best;
  for (engine::Scene* scene : scenes) {
    for (engine::GameObject* top : scene->RootObjects()) Visit(*top, nullptr, nullptr, screenPoint, best);
  }
  return best.Hit;
}

Button* Raycaster::Click(engine::App& app, Vector2 screenPoint) {
  Graphic* hit = Raycast(app, screenPoint);
  if (!hit) return nullptr;
  Button* button = hit->GetGameObject().GetComponentInParent<Button>();
  return button && button->Click() ? button : nullptr;
}

}  // namespace ui
