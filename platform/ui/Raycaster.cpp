#include "Raycaster.h"

#include <cstdint>
#include <vector>

#include "Button.h"
#include "Canvas.h"
#include "CanvasGroup.h"
#include "RectTransform.h"
#include "platform/engine/App.h"

namespace ui {

namespace {

struct Best {
  Graphic* Hit = nullptr;
  int32_t Order = 0;
};

bool ActiveFilter(engine::Component& c) {
  auto* b = dynamic_cast<engine::Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

// Whether every active raycast filter at and above `object` takes the point (canvas units). Asked
// only of a graphic about to become the hit, so that a tap over a large tree pays for the few
// candidates under the point, not for every object.
bool FiltersTake(const engine::GameObject& object, Vector2 point) {
  for (const engine::GameObject* o = &object; o; o = o->Parent()) {
    for (int32_t i = 0; i < o->ComponentCount(); ++i) {
      engine::Component* c = o->ComponentAt(i);
      const auto* filter = dynamic_cast<const IRaycastFilter*>(c);
      if (!filter || !ActiveFilter(*c)) continue;
      const auto* rect = o->GetComponent<RectTransform>();
      if (rect && !filter->IsRaycastLocationValid(point, rect->CanvasRect())) return false;
      break;  // one filter an object: the first active one
    }
  }
  return true;
}

// Walks one subtree in drawing order; `canvas` sorts it, `root` converts the point, `blocked`
// says a canvas group above lets the pointer through. Rectangles are laid out on the way down
// (as RectTransform::CanvasRect does): `base` is what the parent's children lay out in, and
// `baseIsRect` says it is the parent's own rectangle.
void Visit(const engine::GameObject& object, const Canvas* canvas, const Canvas* root, bool blocked, const Rect& base,
           bool baseIsRect, Vector2 screen, Best& best) {
  if (!object.ActiveInHierarchy()) return;
  const RectTransform* rect = nullptr;
  const Canvas* own = nullptr;
  for (int32_t i = 0; i < object.ComponentCount(); ++i) {
    engine::Component* c = object.ComponentAt(i);
    if (!rect) rect = dynamic_cast<const RectTransform*>(c);
    if (!own) own = dynamic_cast<const Canvas*>(c);
    if (const auto* group = dynamic_cast<const CanvasGroup*>(c)) {
      blocked = (group->IgnoreParentGroups ? false : blocked) || !group->BlocksRaycasts;
    }
  }
  if (own) {
    canvas = own;
    if (!root) root = own;
  }
  Rect laid;
  if (rect) laid = baseIsRect || !own ? rect->RectIn(base) : own->CanvasRect();
  if (canvas && rect && !blocked) {
    const Vector2 point = root->ScreenToCanvas(screen);
    const bool inside = laid.Contains(point);
    for (int32_t i = 0; inside && i < object.ComponentCount(); ++i) {
      auto* g = dynamic_cast<Graphic*>(object.ComponentAt(i));
      if (!g || !g->RaycastTarget || !g->IsActiveAndEnabled() || !g->IsRaycastLocationValid(point, laid)) continue;
      // Later in drawing order is on top at equal sort order, hence >=.
      if ((!best.Hit || canvas->SortOrder >= best.Order) && FiltersTake(object, point)) {
        best.Hit = g;
        best.Order = canvas->SortOrder;
      }
    }
  }
  const Rect childBase = rect ? laid : (own ? own->CanvasRect() : Rect{});
  for (int32_t i = 0; i < object.ChildCount(); ++i) {
    Visit(*object.Child(i), canvas, root, blocked, childBase, rect != nullptr, screen, best);
  }
}

}  // namespace

Graphic* Raycaster::Raycast(engine::App& app, Vector2 screenPoint) {
  std::vector<engine::Scene*> scenes = app.Scenes().LoadedScenes();
  scenes.push_back(&app.Scenes().PersistentScene());
  Best best;
  for (engine::Scene* scene : scenes) {
    for (engine::GameObject* top : scene->RootObjects()) Visit(*top, nullptr, nullptr, false, Rect{}, false, screenPoint, best);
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
