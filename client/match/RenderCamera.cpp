#include "RenderCamera.h"

#include <string>

#include "NPC.h"
#include "PilotClientData.h"
#include "Player.h"
#include "RobotAnimatorSetter.h"
#include "UnitTypeNames.h"
#include "client/server/Constants.h"
#include "client/server/Utilities.h"
#include "client/shell/Extensions.h"
#include "platform/engine/App.h"
#include "platform/engine/Layers.h"
#include "platform/render/Animator.h"

namespace Krothals {

namespace {

// The stage lies below the maps, where the match camera never looks.
constexpr engine::Vector3 kStagePosition{0, -1000, 0};

void PlaceInSlot(engine::GameObject& model, engine::GameObject& stage, float x) {
  model.SetParent(&stage, false);
  model.SetLocalPosition({x, RenderCamera::ModelY, RenderCamera::ModelZ});
  model.SetLocalEulerAngles({0, RenderCamera::ModelYaw, 0});
}

void SetTrigger(render::Animator* animator, std::string_view trigger) {
  if (animator) animator->SetTrigger(trigger);
}

}  // namespace

void RenderCamera::SetRenderCamera(Sim::PilotType pilotType, int32_t pilotSkin, Sim::RobotType robotType,
                                   int32_t robotSkin, std::string_view trigger) {
  engine::GameObject& stage = GetGameObject();
  const float x = renderIndex == 0 ? SlotX[0] : SlotX[1];
  ++renderIndex;

  const std::string robotName = Utilities::GetUnitNameWithSkin(NameOf(robotType), robotSkin);
  engine::GameObject* robot = InstantiatePlain(GetApp(), Player::kRobotPath + robotName, nullptr);
  if (!robot) return;
  if (auto* setter = robot->GetComponentInChildren<RobotAnimatorSetter>(true)) setter->SetRobotAnimator(false);
  SceneObjectExtensions::SetLayerRecursively(*robot, engine::Layers::UI);
  PlaceInSlot(*robot, stage, x);
  Utilities::SetRimLightShader(*robot);

  const std::string pilotName = Utilities::GetUnitNameWithSkin(NameOf(pilotType), pilotSkin);
  engine::GameObject* pilot = InstantiatePlain(GetApp(), Player::kPilotPath + pilotName, nullptr);
  if (pilot) {
    if (auto* setter = pilot->GetComponentInChildren<PilotAnimatorSetter>(true))
      setter->SetPilotAnimator(robotType, AnimatorType::Lobby);
    SceneObjectExtensions::SetLayerRecursively(*pilot, engine::Layers::UI);
    engine::GameObject* chest = SceneObjectExtensions::FindByNameRecursively(robot, "chest_jnt");
    pilot->SetParent(chest ? chest : robot, false);
    pilot->SetLocalPosition({});
    pilot->SetLocalRotation(engine::Quaternion::Identity());
    Utilities::SetRimLightShader(*pilot);
  }

  if (!trigger.empty()) {
    auto* robotSetter = robot->GetComponentInChildren<RobotAnimatorSetter>(true);
    SetTrigger(robotSetter && robotSetter->Animator ? robotSetter->Animator.Get() : robot->GetComponent<render::Animator>(),
               trigger);
    if (pilot) {
      auto* pilotSetter = pilot->GetComponentInChildren<PilotAnimatorSetter>(true);
      SetTrigger(pilotSetter && pilotSetter->Animator ? pilotSetter->Animator.Get() : pilot->GetComponent<render::Animator>(),
                 trigger);
    }
  }
}

void RenderCamera::SetRenderCameraNPC(Sim::NPCType npcType, int32_t itemLevel) {
  ++renderIndex;
  engine::GameObject* npc = InstantiatePlain(GetApp(), std::string(NPC::kModelPath) + std::string(NameOf(npcType)), nullptr);
  if (!npc) return;
  SceneObjectExtensions::SetLayerRecursively(*npc, engine::Layers::UI);
  PlaceInSlot(*npc, GetGameObject(), SlotX[0]);
  const float scale = npcType == Sim::NPCType::BossNPC ? BossScale : 1.0f;
  npc->SetLocalScale({scale, scale, scale});
  Utilities::SetRimLightShader(*npc);
  if (npcType != Sim::NPCType::BossNPC) {
    if (auto* setter = npc->GetComponentInChildren<NPCMaterialSetter>(true)) setter->SetMaterial(npcType, itemLevel);
  }
  SetTrigger(npc->GetComponentInChildren<render::Animator>(true), "Signature");
}

void RenderCamera::SetEmptyRenderCamera() { ++renderIndex; }

void RenderCamera::DisableRenderCamera() {
  engine::GameObject& stage = GetGameObject();
  // Taken off the stage at once, so that slots filled before the end of the frame stand alone.
  for (int32_t i = stage.ChildCount() - 1; i >= 0; --i) {
    engine::GameObject* child = stage.Child(i);
    if (child->GetComponent<render::Camera>()) continue;
    child->SetActive(false);
    child->SetParent(nullptr, false);
    engine::Destroy(child);
  }
  renderIndex = 0;
}

render::Camera* RenderCamera::SlotCamera(int32_t slot) const {
  if (slot < 0 || slot >= SlotCount) return nullptr;
  return cameras[static_cast<size_t>(slot)].Get();
}

std::shared_ptr<render::RenderTexture> RenderCamera::SlotTexture(int32_t slot) const {
  render::Camera* camera = SlotCamera(slot);
  return camera ? camera->TargetTexture : nullptr;
}

RenderCamera* RenderCamera::Build(engine::GameObject& object) {
  engine::App& app = object.GetApp();
  object.SetPosition(kStagePosition);
  auto* stage = object.AddComponent<RenderCamera>();
  for (int32_t slot = 0; slot < SlotCount; ++slot) {
    engine::GameObject* cameraObject = app.CreateObject("RenderCamera" + std::to_string(slot), &object);
    cameraObject->SetLocalPosition({SlotX[slot], 0, 0});
    auto* camera = cameraObject->AddComponent<render::Camera>();
    camera->CullingMask = 1u << engine::Layers::UI;
    camera->TargetTexture =
        std::make_shared<render::RenderTexture>(Constants::RenderTextureWidth(), Constants::RenderTextureHeight(), 0);
    stage->cameras[static_cast<size_t>(slot)] = camera;
  }
  object.SetLayer(engine::Layers::UI);
  return stage;
}

}  // namespace Krothals
