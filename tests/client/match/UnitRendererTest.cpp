// Units rendered into textures: the single-model form (the robot turned from its stand, the pilot
// not, the shadow's size, the lobby and pilot-only controllers, the rim light), the lobby form
// (the pilot on the chest with the lobby controller of the named or the selected robot; turning
// and tapping only for the selected robot's pair, one signature a tap, none once the renderer or
// its model is gone), and the match scene's stage (slots at x 0 then 100, models removed and the
// slots restarting at x 0 with the cameras kept, the NPC's scale and item material).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/NPC.h"
#include "client/match/PilotClientData.h"
#include "client/match/PlayerRotator.h"
#include "client/match/RenderCamera.h"
#include "client/match/RobotAnimatorSetter.h"
#include "client/match/RobotClientData.h"
#include "client/match/SignatureAudio.h"
#include "platform/engine/Log.h"
#include "client/match/UnitRenderer.h"
#include "client/server/Constants.h"
#include "client/server/Utilities.h"
#include "client/shell/InstanceManager.h"
#include "platform/engine/Layers.h"
#include "platform/render/Animator.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

using namespace Krothals;

namespace {

constexpr double kStep = 1.0 / 60;

// Degrees of an object's heading about the up axis, in (-180, 180].
float Heading(const engine::GameObject& object) {
  const engine::Vector3 f = object.Rotation() * engine::Vector3::Forward();
  return static_cast<float>(std::atan2(f.X, f.Z) * 180.0 / 3.14159265358979323846);
}

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected) {
  EXPECT_NEAR(actual.X, expected.X, 1e-3f);
  EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
  EXPECT_NEAR(actual.Z, expected.Z, 1e-3f);
}

// How often the animator was asked to play "Signature".
int SignaturePlays(const render::Animator* animator) {
  int plays = 0;
  for (const render::AnimatorCall& call : animator->History())
    if (call.What == render::AnimatorCall::Kind::Play && call.Name == "Signature") ++plays;
  return plays;
}

render::Animator* AnimatorOf(const engine::GameObject* model) { return model->GetComponent<render::Animator>(); }

// The authored material name of the model's body (its own copy adds " (Instance)"): it tells
// which skin's model was taken.
std::string BodyMaterial(const engine::GameObject& model) {
  const engine::GameObject* body = model.FindInDescendants("body_geo");
  const auto* mesh = body ? body->GetComponent<render::SkinnedMeshRenderer>() : nullptr;
  if (!mesh || mesh->SharedMaterials.empty()) return {};
  std::string name = mesh->SharedMaterials[0]->Name;
  if (const size_t copy = name.find(" (Instance)"); copy != std::string::npos) name.resize(copy);
  return name;
}

// Whether every skinned mesh under `model` (or only its body) draws with the rim light.
bool DrawnWithRimLight(const engine::GameObject& model, bool bodyOnly = false) {
  const auto rim = render::Shader::Find(model.GetApp(), Utilities::RimLightShaderName);
  const engine::GameObject* body = model.FindInDescendants("body_geo");
  std::vector<render::SkinnedMeshRenderer*> meshes = model.GetComponentsInChildren<render::SkinnedMeshRenderer>(true);
  if (bodyOnly) meshes = {body ? body->GetComponent<render::SkinnedMeshRenderer>() : nullptr};
  if (!rim || meshes.empty()) return false;
  for (const auto* mesh : meshes)
    if (!mesh || mesh->SharedMaterials.empty() || mesh->SharedMaterials[0]->GetShader() != rim) return false;
  return true;
}

class UnitRendererTest : public matchtest::MatchTest {
 protected:
  UnitRendererTest() {
    SetUpClient(app);
    SetUpMatch(app);
    pool = InstanceManager::Instance();
  }
  ~UnitRendererTest() override {
    SignatureAudio::Clear();
    PlayerRotator::SetRotator(nullptr, nullptr);
    PlayerRotator::OnPlayerClick.Clear();
  }

  // A pooled renderer where the unit list puts its first one, turned `yaw` degrees.
  UnitRenderer* TakeRenderer(float yaw = 0) {
    auto* renderer = pool->GetFromResources<UnitRenderer>(UnitRenderer::TemplatePath);
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return nullptr;
    renderer->GetGameObject().SetPosition({50, 1, -1002});
    renderer->GetGameObject().SetEulerAngles({0, yaw, 0});
    return renderer;
  }
  engine::GameObject* TakeModel(const std::string& path) {
    engine::GameObject* model = pool->GetFromResources(path);
    EXPECT_NE(model, nullptr) << path;
    return model;
  }
  std::shared_ptr<render::RenderTexture> Texture() {
    return std::make_shared<render::RenderTexture>(Constants::RenderTextureWidth(), Constants::RenderTextureHeight(), 0);
  }
  void Tap() { PlayerRotator::OnPlayerClick.Invoke(); }

  InstanceManager* pool = nullptr;
};

TEST_F(UnitRendererTest, TheSingleModelFormTurnsARobotButNotAPilotAndSizesTheShadow) {
  struct Case {
    UnitType Kind;
    std::string Path;
    float Turn;
    engine::Vector3 Shadow;
  };
  const std::vector<Case> cases{
      {UnitType::Robot, "Prefabs/Robots/" + Utilities::GetUnitNameWithSkin("Sharpshooter", 311011), 20, {3, 1, 0}},
      {UnitType::Pilot, "Prefabs/Pilots/" + Utilities::GetUnitNameWithSkin("Medusa", 310011), 0, {1.4f, 0.4f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    UnitRenderer* renderer = TakeRenderer(30);
    ASSERT_NE(renderer, nullptr);
    engine::GameObject* model = TakeModel(c.Path);
    ASSERT_NE(model, nullptr);
    model->SetPosition({7, 7, 7});
    renderer->RenderUnit = model;
    const auto texture = Texture();
    renderer->SetRenderUnit(texture, c.Kind);

    engine::GameObject* stand = renderer->UnitPosition.Get();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(model->Parent(), stand);
    ExpectNear(model->Position(), stand->Position());
    EXPECT_NEAR(Heading(*model) - Heading(*stand), c.Turn, 1e-3f);
    ExpectNear(renderer->Shadow->LocalScale(), c.Shadow);
    EXPECT_EQ(renderer->UnitRenderCamera->TargetTexture, texture);
    EXPECT_EQ(renderer->RenderTargetAnimator.Get(), AnimatorOf(model));
    EXPECT_FALSE(renderer->IsLobby);
    EXPECT_TRUE(DrawnWithRimLight(*model));
    if (c.Kind == UnitType::Robot) {
      EXPECT_EQ(BodyMaterial(*model), "Sharpshooter_1_Body");
      const auto* setter = model->GetComponent<RobotAnimatorSetter>();
      ASSERT_NE(setter, nullptr);
      EXPECT_EQ(AnimatorOf(model)->Controller(), setter->LobbyAnimator);
    } else {
      EXPECT_EQ(BodyMaterial(*model), "Medusa_1_Body");
      const auto* setter = model->GetComponent<PilotAnimatorSetter>();
      ASSERT_NE(setter, nullptr);
      EXPECT_EQ(AnimatorOf(model)->Controller(), setter->PilotOnlyAnimator);
    }

    // The first model on the stand goes with ResetRenderer; the whole renderer with DestroyRenderer.
    renderer->ResetRenderer();
    app.Step(kStep);
    EXPECT_FALSE(renderer->RenderUnit);
    engine::Ref<UnitRenderer> held = renderer;
    renderer->DestroyRenderer();
    app.Step(kStep);
    EXPECT_FALSE(held);
  }
}

TEST_F(UnitRendererTest, ANamedRobotGivesThePilotItsLobbyControllerAndIgnoresDragsAndTaps) {
  SignedInAccount();  // a Marine selected: the named robot wins, and the pair is not the player's own
  UnitRenderer* renderer = TakeRenderer();
  ASSERT_NE(renderer, nullptr);
  renderer->UnitPosition->SetLocalEulerAngles({0, 75, 0});  // turned by an earlier drag
  engine::GameObject* robot = TakeModel("Prefabs/Robots/Sharpshooter");
  engine::GameObject* pilot = TakeModel("Prefabs/Pilots/Medusa");
  ASSERT_TRUE(robot && pilot);

  renderer->SetPlayerRenderUnit(robot, pilot, false, "Sharpshooter");
  EXPECT_NEAR(Heading(*renderer->UnitPosition), 0, 1e-3f);
  EXPECT_EQ(robot->Parent(), renderer->UnitPosition.Get());
  engine::GameObject* chest = robot->FindInDescendants("chest_jnt");
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(pilot->Parent(), chest);
  ExpectNear(pilot->Position(), chest->Position());
  EXPECT_TRUE(DrawnWithRimLight(*robot));
  EXPECT_TRUE(DrawnWithRimLight(*pilot));
  EXPECT_EQ(AnimatorOf(robot)->Controller(), robot->GetComponent<RobotAnimatorSetter>()->LobbyAnimator);
  const auto& sharpshooter = pilot->GetComponent<PilotAnimatorSetter>()->PilotAnimatorDatas.front();
  ASSERT_EQ(sharpshooter.RobotType, Sim::RobotType::Sharpshooter);
  EXPECT_EQ(AnimatorOf(pilot)->Controller(), sharpshooter.LobbyAnimator);
  EXPECT_TRUE(renderer->IsLobby);
  EXPECT_EQ(renderer->RenderUnit.Get(), robot);
  EXPECT_EQ(renderer->RenderPilot.Get(), pilot);

  EXPECT_FALSE(PlayerRotator::RotateTarget);
  EXPECT_FALSE(renderer->ListensToTaps());
  EXPECT_EQ(PlayerRotator::OnPlayerClick.Count(), 0);
  Tap();
  EXPECT_EQ(SignaturePlays(AnimatorOf(robot)), 0);
  EXPECT_EQ(SignaturePlays(AnimatorOf(pilot)), 0);
}

TEST_F(UnitRendererTest, TheSelectedRobotsPairTurnsAndPlaysItsSignatureOnceATapUntilTheRendererGoes) {
  SignedInAccount();  // a Marine selected
  // The lobby takes the sound of the robot's signature; the pilot's plays none here.
  std::vector<audio::AudioSource*> sounds;
  SignatureAudio::SetLobbyController([&](audio::AudioSource* source) { sounds.push_back(source); });
  UnitRenderer* renderer = TakeRenderer();
  ASSERT_NE(renderer, nullptr);
  engine::GameObject* robot = TakeModel("Prefabs/Robots/Marine");
  engine::GameObject* pilot = TakeModel("Prefabs/Pilots/Frank");
  ASSERT_TRUE(robot && pilot);

  // A changed unit plays its signature at once.
  renderer->SetPlayerRenderUnit(robot, pilot, true);
  EXPECT_EQ(SignaturePlays(AnimatorOf(robot)), 1);
  EXPECT_EQ(SignaturePlays(AnimatorOf(pilot)), 1);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NE(sounds[0], nullptr);
  const auto* setter = pilot->GetComponent<PilotAnimatorSetter>();
  const auto marine = std::find_if(setter->PilotAnimatorDatas.begin(), setter->PilotAnimatorDatas.end(),
                                   [](const auto& d) { return d.RobotType == Sim::RobotType::Marine; });
  ASSERT_NE(marine, setter->PilotAnimatorDatas.end());
  EXPECT_EQ(AnimatorOf(pilot)->Controller(), marine->LobbyAnimator);
  EXPECT_EQ(PlayerRotator::RotateTarget.Get(), renderer->UnitPosition.Get());
  EXPECT_EQ(PlayerRotator::RenderCamera.Get(), renderer->UnitRenderCamera.Get());

  // Shown again, it still plays once a tap.
  renderer->SetPlayerRenderUnit(robot, pilot);
  Tap();
  EXPECT_EQ(SignaturePlays(AnimatorOf(robot)), 2);
  EXPECT_EQ(SignaturePlays(AnimatorOf(pilot)), 2);
  EXPECT_EQ(sounds.size(), 2u);

  // A model given back to the pool is not this renderer's any more.
  pool->Return(pilot);
  Tap();
  EXPECT_EQ(SignaturePlays(AnimatorOf(robot)), 3);
  EXPECT_EQ(SignaturePlays(AnimatorOf(pilot)), 2);

  const int32_t listeners = PlayerRotator::OnPlayerClick.Count();
  renderer->DestroyRenderer();
  app.Step(kStep);
  EXPECT_EQ(PlayerRotator::OnPlayerClick.Count(), listeners - 1);
}

TEST_F(UnitRendererTest, WithoutASelectedRobotTheLobbyFormNeitherTurnsNorListens) {
  UnitRenderer* renderer = TakeRenderer();
  ASSERT_NE(renderer, nullptr);
  engine::GameObject* robot = TakeModel("Prefabs/Robots/Marine");
  engine::GameObject* pilot = TakeModel("Prefabs/Pilots/Frank");
  ASSERT_TRUE(robot && pilot);
  const auto before = AnimatorOf(pilot)->Controller();
  renderer->SetPlayerRenderUnit(robot, pilot);
  EXPECT_EQ(AnimatorOf(pilot)->Controller(), before);
  EXPECT_FALSE(PlayerRotator::RotateTarget);
  EXPECT_FALSE(renderer->ListensToTaps());
  EXPECT_EQ(PlayerRotator::OnPlayerClick.Count(), 0);
}

class RenderCameraTest : public UnitRendererTest {
 protected:
  RenderCameraTest() { stage = RenderCamera::Build(*app.CreateObject("RenderCamera")); }

  // The models on the stage, in slot order.
  std::vector<engine::GameObject*> Models() const {
    std::vector<engine::GameObject*> models;
    engine::GameObject& object = stage->GetGameObject();
    for (int32_t i = 0; i < object.ChildCount(); ++i)
      if (!object.Child(i)->GetComponent<render::Camera>()) models.push_back(object.Child(i));
    return models;
  }
  int32_t Cameras() const {
    int32_t count = 0;
    engine::GameObject& object = stage->GetGameObject();
    for (int32_t i = 0; i < object.ChildCount(); ++i) count += object.Child(i)->GetComponent<render::Camera>() ? 1 : 0;
    return count;
  }

  RenderCamera* stage = nullptr;
};

TEST_F(RenderCameraTest, PairsFillSlotsAtZeroThenHundredAndStartOverAtZeroAfterDisable) {
  EXPECT_EQ(RenderCamera::Instance(), stage);
  ASSERT_EQ(Cameras(), RenderCamera::SlotCount);
  for (int32_t slot = 0; slot < RenderCamera::SlotCount; ++slot) {
    const render::Camera* camera = stage->SlotCamera(slot);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->CullingMask, 1u << engine::Layers::UI);
    ASSERT_NE(stage->SlotTexture(slot), nullptr);
    EXPECT_EQ(stage->SlotTexture(slot)->Width, Constants::RenderTextureWidth());
    EXPECT_EQ(stage->SlotTexture(slot)->Depth, 0);
  }

  engine::LogCapture log;
  stage->SetRenderCamera(Sim::PilotType::Medusa, 310011, Sim::RobotType::Sharpshooter, 311011, "Signature");
  stage->SetRenderCamera(Sim::PilotType::Frank, 0, Sim::RobotType::Marine, 0);
  // The lobby controllers know the pose's trigger.
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning), std::vector<std::string>{});
  EXPECT_EQ(stage->RenderIndex(), 2);
  std::vector<engine::GameObject*> models = Models();
  ASSERT_EQ(models.size(), 2u);
  const float xs[] = {0, 100};
  for (size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(i);
    engine::GameObject* robot = models[i];
    ExpectNear(robot->LocalPosition(), {xs[i], -1.75f, 2});
    ExpectNear(robot->LocalEulerAngles(), {0, 200, 0});
    EXPECT_EQ(AnimatorOf(robot)->Controller(), robot->GetComponent<RobotAnimatorSetter>()->LobbyAnimator);
    engine::GameObject* chest = robot->FindInDescendants("chest_jnt");
    ASSERT_NE(chest, nullptr);
    ASSERT_EQ(chest->ChildCount(), 1);
    engine::GameObject* pilot = chest->Child(0);
    ExpectNear(pilot->LocalPosition(), {});
    EXPECT_TRUE(DrawnWithRimLight(*robot));
    for (const engine::GameObject* part : {robot, pilot, pilot->FindInDescendants("body_geo")})
      EXPECT_EQ(part->Layer(), engine::Layers::UI);
    // The trigger is set on both, and only when one is given.
    const std::vector<std::string> triggers = i == 0 ? std::vector<std::string>{"Signature"} : std::vector<std::string>{};
    EXPECT_EQ(AnimatorOf(robot)->Triggers(), triggers);
    EXPECT_EQ(AnimatorOf(pilot)->Triggers(), triggers);
  }
  // Each model has its skin; the pilot rides with the lobby controller of its robot.
  EXPECT_EQ(BodyMaterial(*models[0]), "Sharpshooter_1_Body");
  engine::GameObject* medusa = models[0]->FindInDescendants("chest_jnt")->Child(0);
  EXPECT_EQ(BodyMaterial(*medusa), "Medusa_1_Body");
  EXPECT_EQ(AnimatorOf(medusa)->Controller(), medusa->GetComponent<PilotAnimatorSetter>()->PilotAnimatorDatas.front().LobbyAnimator);
  EXPECT_EQ(BodyMaterial(*models[1]), "Marine_Body");

  stage->DisableRenderCamera();
  EXPECT_EQ(stage->RenderIndex(), 0);
  stage->SetRenderCamera(Sim::PilotType::Frank, 0, Sim::RobotType::Guardian, 0);
  app.Step(kStep);
  models = Models();
  ASSERT_EQ(models.size(), 1u);
  ExpectNear(models[0]->LocalPosition(), {0, -1.75f, 2});
  EXPECT_EQ(Cameras(), RenderCamera::SlotCount);

  // An empty slot takes the first place: the next pair stands at x 100.
  stage->DisableRenderCamera();
  stage->SetEmptyRenderCamera();
  stage->SetRenderCamera(Sim::PilotType::Frank, 0, Sim::RobotType::Guardian, 0);
  models = Models();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_NEAR(models[0]->LocalPosition().X, 100, 1e-3f);
  EXPECT_EQ(stage->RenderIndex(), 2);
}

TEST_F(RenderCameraTest, NPCsStandInTheFirstPlaceWithTheBossSmallerAndTheOthersInTheirItemsMaterial) {
  struct Case {
    Sim::NPCType Type;
    int32_t ItemLevel;
    float Scale;
    const char* ItemMaterial;  // of the item child; none for the boss
  };
  const Case cases[] = {
      {Sim::NPCType::BossNPC, 3, 0.8f, nullptr},
      {Sim::NPCType::ShieldNPC, 2, 1, "shield_geo_Lv2"},
      {Sim::NPCType::RobotPowerNPC, 4, 1, "gearPower_geo_Lv4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    stage->DisableRenderCamera();
    app.Step(kStep);
    stage->SetEmptyRenderCamera();  // the NPC stands first whatever came before
    stage->SetRenderCameraNPC(c.Type, c.ItemLevel);
    EXPECT_EQ(stage->RenderIndex(), 2);
    const std::vector<engine::GameObject*> models = Models();
    ASSERT_EQ(models.size(), 1u);
    engine::GameObject* npc = models[0];
    ExpectNear(npc->LocalPosition(), {0, -1.75f, 2});
    ExpectNear(npc->LocalEulerAngles(), {0, 200, 0});
    ExpectNear(npc->LocalScale(), {c.Scale, c.Scale, c.Scale});
    EXPECT_EQ(npc->Layer(), engine::Layers::UI);
    // The item keeps its level's material.
    EXPECT_TRUE(DrawnWithRimLight(*npc, true));
    EXPECT_EQ(AnimatorOf(npc)->Triggers(), std::vector<std::string>{"Signature"});
    const auto* setter = npc->GetComponent<NPCMaterialSetter>();
    ASSERT_NE(setter, nullptr);
    if (c.ItemMaterial) {
      ASSERT_NE(setter->ItemMesh(), nullptr);
      EXPECT_EQ(setter->ItemMesh()->SharedMaterials.at(0)->Name, c.ItemMaterial);
    } else {
      EXPECT_EQ(setter->ItemMesh(), nullptr);
    }
  }
}

class RenderCameraSceneTest : public matchtest::ServerHolder, public UnitRendererTest {};

TEST_F(RenderCameraSceneTest, TheMatchSceneHasTheStage) {
  SignedInAccount();
  UserData::IsExcerciseGame = true;
  app.Scenes().LoadScene("Game");
  app.Step(kStep);
  RenderCamera* stage = RenderCamera::Instance();
  ASSERT_NE(stage, nullptr);
  EXPECT_NE(stage->SlotCamera(0), nullptr);
  EXPECT_EQ(stage->RenderIndex(), 0);
  // The stage's cameras never become the match's main camera.
  EXPECT_NE(render::Camera::Main(app), stage->SlotCamera(0));
}

}  // namespace
