#pragma once
// The ground guide shown while the local player drags a fire stick (templates
// "Prefabs/Game/LineAimingGuide", "Prefabs/Game/ArcAimingGuide", "Prefabs/Game/CurveAimingGuide",
// pooled). The touch input places the guide at the player's view every frame, tints it through
// SetEnabled and calls Reposition with the aim. Every mesh lies in the guide's local x-z plane with
// +z along the aim, its vertex colours white with the alpha carrying the fade (the material
// multiplies both).
//
// SetEnabled here tints the guide (white when usable, red while the skill cools down); it hides
// engine::Behaviour::SetEnabled, which a caller reaches through an engine::Behaviour reference.
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"
#include "simulation/model/Frame.h"

namespace Krothals {

class AimingGuide : public engine::Behaviour {
 public:
  // The alpha of the opaque edge of every guide mesh.
  static constexpr float kEdgeAlpha = 0.625f;
  static constexpr engine::Color kEnabledColor{1, 1, 1, 1};
  static constexpr engine::Color kDisabledColor{1, 0.2f, 0.2f, 1};

  // Only on a change: every material's main colour becomes kEnabledColor or kDisabledColor.
  virtual void SetEnabled(bool value);
  // `angle`: the aim direction in radians as the client turns things (the negated simulation
  // angle); `distance` and `size`: the skill's aim distance and marker size as floats. The base
  // does nothing.
  virtual void Reposition(Sim::Frame& frame, float angle, float distance, float size);
  // How far along the aim the guide reaches: `distance`, or the distance to the first collider of
  // the layer "High Obstacle" that a line cast of the frame's physics meets from the guide's
  // ground position. Floats meet fixed point through the checked helper.
  virtual float GetRayDistance(Sim::Frame& frame, float angle, float distance);

  // The tint state of SetEnabled (starts true); not the behaviour's own Enabled().
  bool IsEnabled() const { return isEnabled; }
  const std::vector<std::shared_ptr<render::Material>>& Materials() const { return materials; }

 protected:
  // Takes the materials; a derived guide's Awake calls this first.
  void Awake() override;
  // Gives `part` (a mesh's object under the guide) the local position and scale, and the world
  // rotation turning +z onto the aim `angle` (radians) about the vertical.
  static void Place(engine::GameObject& part, engine::Vector3 localPosition, engine::Vector3 localScale, float angle);

  // Each renderer's own material under the guide, taken when the guide is created.
  // Held so that a renderer dropping one never leaves a dangling entry.
  std::vector<std::shared_ptr<render::Material>> materials;
  bool isEnabled = true;
};

}  // namespace Krothals
