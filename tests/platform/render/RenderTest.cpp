#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace render;
using engine::Vector3;

namespace {

constexpr double kFrame = enginetest::kFrame;

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.X, expected.X, 1e-5f);
  EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
  EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
}

TEST(CameraTest, TheMainCameraProjectsWorldPointsIntoTheViewport) {
  engine::App app{enginetest::ManualConfig()};
  EXPECT_EQ(Camera::Main(app), nullptr);
  auto* other = app.CreateObject("RenderCamera")->AddComponent<Camera>();
  auto* camera = app.CreateObject("MainCamera")->AddComponent<Camera>();
  camera->MainCamera = true;
  camera->FieldOfView = 90;  // half height = distance
  camera->SetAspect(2);      // half width = twice the distance
  camera->GetGameObject().SetPosition({10, 0, 0});
  EXPECT_EQ(Camera::Main(app), camera);

  struct Case {
    const char* Name;
    Vector3 World;
    Vector3 Viewport;
  };
  const Case ahead[] = {
      {"centre", {10, 0, 5}, {0.5f, 0.5f, 5}},
      {"upper-right corner", {20, 5, 5}, {1, 1, 5}},
      {"lower-left quarter", {5, -2.5f, 5}, {0.25f, 0.25f, 5}},
      {"behind", {10, 0, -5}, {0.5f, 0.5f, -5}},
  };
  for (const Case& c : ahead) {
    SCOPED_TRACE(c.Name);
    ExpectNear(camera->WorldToViewportPoint(c.World), c.Viewport);
    ExpectNear(camera->ViewportToWorldPoint(c.Viewport), c.World);
  }

  // Turned to look down (+90 about X: forward becomes -Y), as a match camera does.
  camera->GetGameObject().SetPosition({0, 10, 0});
  camera->GetGameObject().SetEulerAngles({90, 0, 0});
  ExpectNear(camera->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 10});
  ExpectNear(camera->WorldToViewportPoint({20, 0, 0}), {1, 0.5f, 10});
  ExpectNear(camera->WorldToViewportPoint({0, 0, 10}), {0.5f, 1, 10});

  // Pixels: the target texture's size when it has one, else the display's.
  camera->ResetAspect();
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {640, 360, 10});
  camera->TargetTexture = std::make_shared<RenderTexture>(981, 1227, 0);
  EXPECT_FLOAT_EQ(camera->Aspect(), 981.0f / 1227.0f);

  camera->SetEnabled(false);
  EXPECT_EQ(Camera::Main(app), nullptr);
  other->MainCamera = true;
  EXPECT_EQ(Camera::Main(app), other);
}

std::shared_ptr<const AnimatorController> RobotController() {
  auto c = std::make_shared<AnimatorController>();
  c->Name = "RobotLobby";
  c->Parameters = {{"Attack", AnimatorController::ParameterType::Trigger, 0},
                   {"IsWalking", AnimatorController::ParameterType::Bool, 0},
                   {"IsStunned", AnimatorController::ParameterType::Bool, 1}};
  c->Layers = {{"Base", {{"Idle", 1}, {"Signature", 2}}, {}}};
  return c;
}

TEST(AnimatorTest, TriggersBoolsAndStatesAreRecordedAndAdvanceWithSpeed) {
  engine::App app{enginetest::ManualConfig()};
  auto* animator = app.CreateObject("Robot")->AddComponent<Animator>();
  // Without a controller every call is still recorded.
  animator->SetTrigger("Signature");
  EXPECT_EQ(animator->Triggers(), std::vector<std::string>{"Signature"});
  EXPECT_FALSE(animator->IsTriggerSet("Signature"));

  animator->SetController(RobotController());
  EXPECT_TRUE(animator->HasParameter("IsWalking"));
  EXPECT_FALSE(animator->HasParameter("isWalking"));  // exact names
  EXPECT_TRUE(animator->GetBool("IsStunned"));  // the default
  animator->SetBool("IsWalking", true);
  animator->SetTrigger("Attack");
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  animator->ResetTrigger("Attack");
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  {
    engine::LogCapture capture;
    animator->SetTrigger("Fly");
    EXPECT_EQ(capture.Texts(engine::LogLevel::Warning),
              std::vector<std::string>{"Animator of \"Robot\": parameter \"Fly\" does not exist"});
  }
  EXPECT_EQ(animator->Triggers(), (std::vector<std::string>{"Signature", "Attack", "Fly"}));
  EXPECT_EQ(animator->History().at(2), (AnimatorCall{AnimatorCall::Kind::SetBool, "IsWalking", 1}));

  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  animator->Play("Signature");
  animator->Speed = 2;
  app.Step(kFrame);
  app.Step(kFrame);
  const AnimatorStateInfo state = animator->GetCurrentStateInfo(0);
  EXPECT_TRUE(state.IsName("Signature"));
  EXPECT_FLOAT_EQ(state.NormalizedTime, 0.5f);  // 0.5 s at speed 2 of a 2 s state
  animator->Speed = 0;                           // petrified
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).NormalizedTime, 0.5f);
  EXPECT_EQ(animator->GetCurrentStateInfo(3).Name, "");
}

TEST(AnimatorTest, ATransitionEntersItsTargetAsTheNextStateUntilItsDurationHasPassed) {
  using Mode = AnimatorController::Condition::Mode;
  auto c = std::make_shared<AnimatorController>();
  c->Name = "Pilot";
  c->Parameters = {{"IsWalking", AnimatorController::ParameterType::Bool, 0},
                   {"Attack", AnimatorController::ParameterType::Trigger, 0}};
  c->Layers = {{"Base",
                {{"Idle", 1}, {"Walk", 0.5f}, {"Attack", 1}},
                {{"Idle", "Walk", {{"IsWalking", Mode::If}}, 0.25f},
                 {"Walk", "Idle", {{"IsWalking", Mode::IfNot}}, 0.25f},
                 {"", "Attack", {{"Attack", Mode::If}}, 0},
                 {"Attack", "Idle", {{"NoSuchParameter", Mode::IfNot}}, 0}}}};
  engine::App app{enginetest::ManualConfig()};
  auto* animator = app.CreateObject("Pilot")->AddComponent<Animator>();
  animator->SetController(c);
  app.Step(0.1);
  EXPECT_FALSE(animator->IsInTransition(0));

  // Entering Walk: the current state stays Idle while the next one runs from its start.
  animator->SetBool("IsWalking", true);
  app.Step(0.1);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Walk"));
  EXPECT_FLOAT_EQ(animator->GetNextStateInfo(0).NormalizedTime, 0);
  app.Step(0.1);
  EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Walk"));
  EXPECT_FLOAT_EQ(animator->GetNextStateInfo(0).NormalizedTime, 0.2f);  // 0.1 s of a 0.5 s state
  app.Step(0.2);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Walk"));
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).NormalizedTime, 0.6f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_EQ(animator->GetNextStateInfo(0).Name, "");

  // Play ends a transition at once.
  animator->SetBool("IsWalking", false);
  app.Step(0.1);
  EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Idle"));
  animator->Play("Walk", 0, 0.3f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).NormalizedTime, 0.3f);

  // A trigger's transition of duration 0 switches at once and spends the trigger; from any state
  // it does not enter itself again, and a condition on a missing parameter never holds.
  animator->SetBool("IsWalking", true);
  animator->SetTrigger("Attack");
  app.Step(0.1);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Attack"));
  EXPECT_FALSE(animator->IsTriggerSet("Attack"));
  animator->SetTrigger("Attack");
  app.Step(0.1);
  EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Attack"));
  EXPECT_TRUE(animator->IsTriggerSet("Attack"));
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_FALSE(animator->IsInTransition(5));
}

TEST(MaterialTest, InstancesShadersByNameAndGlobalValues) {
  engine::App app{enginetest::ManualConfig()};
  ShaderLibrary& shaders = ShaderLibrary::Of(app);
  shaders.Add("Custom/UnitLit", {{"_Color", engine::Color::White()}, {"_Overlay", engine::Color::Clear()}});
  auto rim = shaders.Add("Shader Graphs/UnlitRimLight");
  EXPECT_EQ(Shader::Find(app, "Shader Graphs/UnlitRimLight"), rim);
  EXPECT_EQ(Shader::Find(app, "UnlitRimLight"), nullptr);

  auto shared = std::make_shared<Material>(Shader::Find(app, "Custom/UnitLit"), "Body");
  auto* a = app.CreateObject("A")->AddComponent<SkinnedMeshRenderer>();
  auto* b = app.CreateObject("B")->AddComponent<MeshRenderer>();
  a->SharedMaterials = {shared};
  b->SharedMaterials = {shared};
  Material* own = a->GetMaterial();
  EXPECT_EQ(a->GetMaterial(), own);
  EXPECT_EQ(own->Name, "Body (Instance)");
  own->SetColor("_Overlay", {1, 0, 0, 1});
  EXPECT_EQ(own->GetColor("_Overlay"), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(shared->GetColor("_Overlay"), engine::Color::Clear());
  EXPECT_EQ(shared->GetMainColor(), engine::Color::White());
  EXPECT_TRUE(own->HasProperty("_Overlay"));
  EXPECT_FALSE(own->HasProperty("_Flash"));

  // A new shader keeps the values set; the old one's undeclared defaults go.
  own->SetShader(rim);
  EXPECT_EQ(own->GetColor("_Overlay"), (engine::Color{1, 0, 0, 1}));
  EXPECT_FALSE(own->HasProperty("_Color"));
  EXPECT_EQ(a->GetMaterial(1), nullptr);

  Shader::SetGlobalInt(app, "_DangerZoneEnabled", 1);
  Shader::SetGlobalVector(app, "_DangerZoneCenter", {3, 0, 4, 0});
  Shader::SetGlobalFloat(app, "_DangerZoneRadius", 12.5f);
  EXPECT_EQ(shaders.Global("_DangerZoneEnabled"), PropertyValue{int32_t{1}});
  EXPECT_EQ(shaders.Global("_DangerZoneCenter"), PropertyValue{(Vector4{3, 0, 4, 0})});
  EXPECT_EQ(shaders.Global("_DangerZoneRadius"), PropertyValue{12.5f});
  EXPECT_EQ(shaders.Global("_Unset"), std::nullopt);
}

TEST(MeshTest, GeometryIsCheckedAndChangesAreCounted) {
  engine::LogCapture capture;
  Mesh mesh;
  mesh.Name = "LineGuide";
  EXPECT_TRUE(mesh.SetVertices({{-0.5f, 0, 1}, {0.5f, 0, 1}, {-0.5f, 0, 0}, {0.5f, 0, 0}}));
  EXPECT_TRUE(mesh.SetColors({{1, 1, 1, 0.625f}, {1, 1, 1, 0.625f}, {1, 1, 1, 0}, {1, 1, 1, 0}}));
  EXPECT_TRUE(mesh.SetTriangles({0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(mesh.Changes(), 3);
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
  EXPECT_FALSE(mesh.SetVertices({{0, 0, 0}}));  // the triangles name vertex 3
  EXPECT_FALSE(mesh.SetColors({{1, 1, 1, 1}}));
  EXPECT_EQ(mesh.Changes(), 3);
  EXPECT_EQ(capture.Texts(engine::LogLevel::Error).size(), 4u);
  mesh.RecalculateBounds();
  EXPECT_EQ(mesh.Bounds(), (Bounds{{0, 0, 0.5f}, {1, 0, 1}}));
}

TEST(ParticleSystemTest, PlaysWithItsChildrenAndAOneShotStopsAfterItsDuration) {
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* effect = app.CreateObject("Effect");
  auto* root = effect->AddComponent<ParticleSystem>();
  root->PlayOnAwake = false;
  root->SetEnabled(false);
  root->SetEnabled(true);
  EXPECT_FALSE(root->IsPlaying());
  auto* spark = app.CreateObject("Spark", effect)->AddComponent<ParticleSystem>();
  spark->Loop = false;
  spark->Duration = 0.5f;
  EXPECT_TRUE(spark->IsPlaying());  // played when it woke
  root->Play();
  EXPECT_TRUE(root->IsPlaying());
  EXPECT_EQ(spark->Plays, 2);
  app.Step(kFrame);
  app.Step(kFrame);
  EXPECT_FALSE(spark->IsPlaying());
  EXPECT_TRUE(root->IsPlaying());
  root->Stop();
  EXPECT_FALSE(root->IsPlaying());
  EXPECT_EQ(spark->Stops, 1);
}

}  // namespace
