#pragma once
// The match scene's model stage for the result panels: robot-and-pilot pairs or an NPC shown in
// slots in front of the stage's cameras, on the layer "UI" that only these cameras draw. Slot 0
// stands at x 0, every later slot at x 100, each before its own camera, which draws into its own
// texture. Slots fill from 0 upwards; DisableRenderCamera removes the models and starts again at 0.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "simulation/model/Enums.h"

namespace Krothals {

class RenderCamera : public SceneInstanceBehaviour<RenderCamera> {
 public:
  static constexpr int32_t SlotCount = 2;
  // A model's place in front of its slot's camera, and its turn towards it.
  static constexpr float SlotX[SlotCount] = {0, 100};
  static constexpr float ModelY = -1.75f;
  static constexpr float ModelZ = 2;
  static constexpr float ModelYaw = 200;
  static constexpr float BossScale = 0.8f;

  // The next slot shows that robot with that pilot (skins are item ids); a non-empty `trigger` is
  // set on both animators.
  void SetRenderCamera(Sim::PilotType pilotType, int32_t pilotSkin, Sim::RobotType robotType, int32_t robotSkin,
                       std::string_view trigger = "");
  // The next slot shows that NPC with its item's material; it always stands in the first place.
  void SetRenderCameraNPC(Sim::NPCType npcType, int32_t itemLevel);
  // The next slot stays empty.
  void SetEmptyRenderCamera();
  // Removes every model (the cameras stay) and starts again at the first slot.
  void DisableRenderCamera();

  // The number of slots used so far.
  int32_t RenderIndex() const { return renderIndex; }
  // The camera of a slot and the texture it draws into; none outside 0 to SlotCount - 1.
  render::Camera* SlotCamera(int32_t slot) const;
  std::shared_ptr<render::RenderTexture> SlotTexture(int32_t slot) const;

  // Adds the component to `object` with a camera per slot as children, away from the map.
  static RenderCamera* Build(engine::GameObject& object);

 private:
  int32_t renderIndex = 0;
  std::array<engine::Ref<render::Camera>, SlotCount> cameras;
};

}  // namespace Krothals
