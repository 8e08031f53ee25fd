/*
 * Stands a robot, a pilot or a pair on the stand, dresses them for display and keeps the tap
 * subscription in step with what is shown. SetRenderUnit and SetPlayerRenderUnit both settle
 * listenToTaps, so a renderer used again for the other form doesn't keep the taps of the earlier
 * one. Taps arrive through the shared PlayerRotator::OnPlayerClick and end in OnPlayerSignature,
 * which acts only on models still under this renderer. The wish to listen (listensToTaps) is held
 * apart from the live subscription (subscribed), so disabling and enabling the renderer restores
 * it.
 */
#include "UnitRenderer.h"

#include <optional>
#include <string>

#include "PilotClientData.h"
#include "PlayerRotator.h"
#include "RobotAnimatorSetter.h"
#include "RobotClientData.h"
#include "UnitTypeNames.h"
#include "client/server/UserData.h"
#include "client/server/Utilities.h"
#include "client/shell/Extensions.h"
#include "platform/engine/App.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Krothals {

namespace {

// Moves `model` onto `place`'s world position and rotation and parents it there.
void PutOn(engine::GameObject& model, engine::GameObject& place) {
  model.SetPosition(place.Position());
  model.SetRotation(place.Rotation());
  model.SetParent(&place, true);
}

}  // namespace

void UnitRenderer::SetRenderUnit(std::shared_ptr<render::RenderTexture> renderTexture, UnitType unitType) {
  listenToTaps(false);
  engine::GameObject* unit = RenderUnit.Get();
  engine::GameObject* stand = UnitPosition.Get();
  if (unit && stand) PutOn(*unit, *stand);
  if (unit) {
    Utilities::SetRimLightShader(*unit);
    if (unitType == UnitType::Robot) {
      if (auto* setter = unit->GetComponentInChildren<RobotAnimatorSetter>(true)) setter->SetRobotAnimator(false);
      // Multiplying on the left turns the robot about the world's up axis. With a stand, PutOn has
      // just reset the rotation, so showing the same robot twice gives 20 degrees, not 40.
      unit->SetRotation(engine::Quaternion::AngleAxis(RobotYaw, engine::Vector3::Up()) * unit->Rotation());
      // The template lays the shadow flat with a 90 degree turn about X, so local X and Y are its
      // width and depth on the ground: 3 by 1 for a robot, 1.4 by 0.4 for a pilot.
      if (engine::GameObject* shadow = Shadow.Get()) shadow->SetLocalScale({3, 1, 0});
    } else {
      if (auto* setter = unit->GetComponentInChildren<PilotAnimatorSetter>(true)) setter->SetPilotOnlyAnimator();
      if (engine::GameObject* shadow = Shadow.Get()) shadow->SetLocalScale({1.4f, 0.4f, 0});
    }
    RenderTargetAnimator = unit->GetComponentInChildren<render::Animator>(true);
  } else {
    engine::Log::Warning("UnitRenderer: no model to show");
    RenderTargetAnimator.Reset();
  }
  if (render::Camera* camera = UnitRenderCamera.Get()) camera->TargetTexture = std::move(renderTexture);
  IsLobby = false;
}

void UnitRenderer::SetPlayerRenderUnit(engine::GameObject* robot, engine::GameObject* pilot, bool unitChanged,
                                       std::string_view robotPrefab) {
  engine::GameObject* stand = UnitPosition.Get();
  // Undoes the turn left by earlier drags before PutOn copies the stand's rotation, so a new pair
  // starts facing the camera.
  if (stand) stand->SetLocalRotation(engine::Quaternion::Identity());
  if (robot && stand) PutOn(*robot, *stand);
  if (robot && pilot) {
    engine::GameObject* chest = SceneObjectExtensions::FindByNameRecursively(robot, "chest_jnt");
    if (!chest) engine::Log::Warning("UnitRenderer: the robot \"" + robot->Name() + "\" has no chest_jnt");
    // The robot has to be in place first, because the pilot takes the world pose its chest has
    // now.
    PutOn(*pilot, chest ? *chest : *robot);
  }
  if (robot) {
    Utilities::SetRimLightShader(*robot);
    if (auto* setter = robot->GetComponentInChildren<RobotAnimatorSetter>(true)) setter->SetRobotAnimator(false);
  } else if (pilot) {
    Utilities::SetRimLightShader(*pilot);
  }

  // The pilot's lobby controller is the given robot's; without one the selected robot's, and then
  // the pair is the player's own, to turn and tap.
  std::optional<Sim::RobotType> robotType = RobotTypeNamed(robotPrefab);
  bool ownPair = false;
  // A name that matches no robot type counts like an empty one. If the selected robot gives no
  // type either, ownPair stays false and the pair neither turns nor taps.
  if (!robotType) {
    if (const UnitData* selected = UserData::GetSelectedUnit(UnitType::Robot)) robotType = RobotTypeNamed(selected->PrefabName);
    ownPair = robotType.has_value();
  }
  if (robotType && pilot) {
    if (auto* setter = pilot->GetComponentInChildren<PilotAnimatorSetter>(true))
      setter->SetPilotAnimator(*robotType, AnimatorType::Lobby);
  }
  if (ownPair) PlayerRotator::SetRotator(stand, UnitRenderCamera.Get());
  // Also called with false, which ends the listening of an own pair shown here before.
  listenToTaps(ownPair);

  // Both references must be set before OnPlayerSignature, which reads them.
  RenderUnit = robot;
  RenderPilot = pilot;
  if (unitChanged) OnPlayerSignature();
  IsLobby = true;
}

void UnitRenderer::OnPlayerSignature() {
  engine::GameObject* robot = RenderUnit.Get();
  if (robot && onStand(robot)) {
    if (auto* data = robot->GetComponent<RobotClientData>()) data->OnSignature(true);
  }
  engine::GameObject* pilot = RenderPilot.Get();
  if (pilot && onStand(pilot)) {
    if (auto* data = pilot->GetComponent<PilotClientData>()) data->OnSignature(false, false);
  }
}

void UnitRenderer::DestroyRenderer() { engine::Destroy(&GetGameObject()); }

void UnitRenderer::ResetRenderer() {
  engine::GameObject* stand = UnitPosition.Get();
  if (stand && stand->ChildCount() > 0) engine::Destroy(stand->Child(0));
}

void UnitRenderer::OnEnable() {
  if (listensToTaps) subscribe();
}

void UnitRenderer::OnDisable() { unsubscribe(); }

void UnitRenderer::listenToTaps(bool listen) {
  listensToTaps = listen;
  // Asked to listen while disabled, it only records the wish; OnEnable subscribes later.
  if (listen && IsActiveAndEnabled())
    subscribe();
  else if (!listen)
    unsubscribe();
}

void UnitRenderer::subscribe() {
  // One subscription however often the pair is shown again: a tap plays the signature once.
  if (subscribed) return;
  // The callback holds a bare this, so the subscription must end before the renderer does.
  clickSubscription = PlayerRotator::OnPlayerClick.Add([this] { OnPlayerSignature(); });
  subscribed = true;
}

void UnitRenderer::unsubscribe() {
  if (!subscribed) return;
  PlayerRotator::OnPlayerClick.Remove(clickSubscription);
  subscribed = false;
}

bool UnitRenderer::onStand(const engine::GameObject* model) const {
  // Tests for a descendant rather than a child of the stand, since the pilot hangs below the
  // robot.
  return !model->IsDestroyed() && model->IsDescendantOf(GetGameObject());
}

void UnitRenderer::BuildTemplate(engine::GameObject& root) {
  engine::App& app = root.GetApp();
  auto* renderer = root.AddComponent<UnitRenderer>();

  // The stand faces the camera: a model's front (+Z) looks at the camera in front of it.
  engine::GameObject* stand = app.CreateObject("UnitPosition", &root);
  renderer->UnitPosition = stand;

  engine::GameObject* shadow = app.CreateObject("Shadow", &root);
  shadow->SetLocalPosition({0, 0.01f, 0});
  shadow->SetLocalEulerAngles({90, 0, 0});
  auto* shadowMesh = shadow->AddComponent<render::MeshRenderer>();
  shadowMesh->SharedMaterials.push_back(std::make_shared<render::Material>(nullptr, "UnitShadow"));
  renderer->Shadow = shadow;

  engine::GameObject* cameraObject = app.CreateObject("UnitRenderCamera", &root);
  cameraObject->SetLocalPosition({0, 1.2f, 5});
  // The yaw of 180 looks back at the stand from 5 in front. The 8 degree pitch lowers the line of
  // sight by about 0.7 on the way (5 × tan 8°), from 1.2 to about 0.5 above the stand.
  cameraObject->SetLocalEulerAngles({8, 180, 0});
  auto* camera = cameraObject->AddComponent<render::Camera>();
  camera->FieldOfView = 30;
  camera->FarClipPlane = 20;
  renderer->UnitRenderCamera = camera;

  // Comes last because it reaches only the children that exist by now.
  SceneObjectExtensions::SetLayerRecursively(root, engine::Layers::UI);
}

}  // namespace Krothals
