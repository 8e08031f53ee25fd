#pragma once
// The minimap: the viewed player, the danger-zone rings and the train, placed every frame from the
// default runner's predicted frame at the scale of the big map's width over the map's world
// width (WorldSizeX of the map asset; a width of 0 leaves the scale at 1). The two buttons switch
// between the small map centred on the player and the expanded one.
#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "simulation/model/Frame.h"

namespace Krothals {

// The small map's window: the collapsed big map (600 units wide, following the player) takes
// touches only inside it, as it is drawn only inside it; elsewhere they reach what lies below
// (the fire sticks in the middle of the screen).
class MiniMapWindow : public engine::Behaviour, public ui::IRaycastFilter {
 public:
  bool IsRaycastLocationValid(ui::Vector2 point, const ui::Rect& rect) const override { return rect.Contains(point); }
};

class MiniMap : public engine::Behaviour {
 public:
  // Authored.
  engine::Ref<ui::Button> Small;
  engine::Ref<ui::Button> Big;
  engine::Ref<engine::GameObject> PlayerIcon;
  engine::Ref<engine::GameObject> TrainIcon;
  engine::Ref<engine::GameObject> DangerZone1;
  engine::Ref<engine::GameObject> DangerZone1_Map;
  engine::Ref<engine::GameObject> DangerZone2;

  bool IsExpand = false;

  void Toggle_MapSize();
  // One frame's placement from `frame` (Update does it with the default runner's predicted frame).
  void UpdateMap(Sim::Frame& frame);
  // Big's width over the map's world width; 1 without a map of positive width.
  float Scale(Sim::Frame& frame) const;

  // The authored HUD part under `parent`.
  static MiniMap* Build(engine::GameObject& parent);

 protected:
  void Start() override;
  void Update() override;

 private:
  int32_t siblingIndex = 0;
};

}  // namespace Krothals
