#pragma once
// Pointer input over the canvases of an App: which graphic is under a screen point.
//
// Order, topmost first: the canvas with the highest SortOrder, then, among graphics of equal
// order, the one drawn last (later in the scene tree, parents before children; the loaded scenes
// in load order, then the persistent scene). Only active, enabled raycast targets whose rectangle
// holds the point count, and none below a canvas group that does not block raycasts; a graphic
// counts only where every raycast filter (Graphic.h) on its object and above it takes the point.
#include "Graphic.h"
#include "Vector2.h"

namespace engine {
class App;
}

namespace ui {

class Button;

class Raycaster {
 public:
  // The topmost raycast target under `screenPoint` (pixels, from the lower-left corner), or none.
  static Graphic* Raycast(engine::App& app, Vector2 screenPoint);
  // A click at `screenPoint`: the nearest button at or above the topmost target gets it. None when
  // something without a button (a blocker) lies on top, or the button takes no clicks.
  static Button* Click(engine::App& app, Vector2 screenPoint);
};

}  // namespace ui
