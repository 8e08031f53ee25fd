// The match camera over an exercise run on this device, in the match scene the builder makes: the
// jump on a change of the followed entity and the glide after it, the prediction area at the
// camera's (x, z) with radius 28, the Sniper's wide view only for the followed character, the
// listener that stays behind once the reward shows; and the roofs that fade for the followed
// character's building only.
#include "client/match/IngameCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/FixedPoint.h"
#include "client/match/IngameController.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/match/RoofSwitch.h"
#include "client/server/ClientStartup.h"
#include "client/shell/SoundManager.h"
#include "platform/render/Renderer.h"
#include "platform/simkit/Transform2D.h"
#include "platform/tween/Tween.h"
#include "simulation/model/Character.h"
#include "simulation/model/Player.h"
#include "simulation/rules/CharacterRules.h"

using namespace Krothals;
using simkit::EntityRef;

namespace {

constexpr double kStep = 1.0 / 60;

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class IngameCameraTest : public matchtest::MatchTest {
 protected:
  IngameCameraTest() {
    SetUpClient(app);
    SetUpMatch(app);
    matchtest::EmptyEntityViewTemplates(app);
    SignedInAccount();
  }

  // Loads the exercise scene, plays until every player is in, then holds the run; one more frame
  // makes the views.
  void StartMatch() {
    UserData::IsExcerciseGame = true;
    app.Scenes().LoadScene("Game");
    app.Step(kStep);
    MatchConnection::Instance()->SetEnabled(false);  // it would advance the runners each frame
    runner = simkit::Runner::Default();
    ASSERT_NE(runner, nullptr);
    runner->Update(200.0 / 60);
    controller = IngameController::Instance();
    camera = IngameCamera::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(camera, nullptr);
    Frame().ForEach<Sim::Player>([&](EntityRef e, Sim::Player& p) {
      if (p.PlayerRef == simkit::PlayerRef::FromSlot(0))
        local = e;
      else
        bots.push_back(e);
    });
    ASSERT_GE(bots.size(), 2u);
    app.Step(kStep);
  }
  Sim::Frame& Frame() { return static_cast<Sim::Frame&>(runner->PredictedFrame()); }
  // Puts an entity at (x, z) of the scene.
  void Place(EntityRef e, float x, float z) { Frame().Get<simkit::Transform2D>(e).Position = FixedPoint::FromFloat(x, z); }
  engine::Vector3 ViewAt(EntityRef e) { return controller->EntityViewUpdater->GetView(e)->GetGameObject().Position(); }
  engine::Vector3 CameraAt() { return camera->GetGameObject().Position(); }
  void Frames(int count, double dt = kStep) {
    for (int i = 0; i < count; ++i) app.Step(dt);
  }
  void Buff(EntityRef e, bool on) {
    if (on)
      ASSERT_TRUE(Sim::Characters::AddBuff(Frame(), e, Sim::CharacterBuffType::SniperSpecial, e, simkit::NullableFP{}, simkit::FP{}));
    else
      Sim::Characters::RemoveBuff(Frame(), e, Sim::CharacterBuffType::SniperSpecial);
  }

  simkit::Runner* runner = nullptr;
  IngameController* controller = nullptr;
  IngameCamera* camera = nullptr;
  EntityRef local;
  std::vector<EntityRef> bots;
};

TEST_F(IngameCameraTest, TheSceneBuilderMakesTheRigWithTheMainCamera) {
  StartMatch();
  ASSERT_TRUE(camera->Camera);
  EXPECT_EQ(render::Camera::Main(app), camera->Camera.Get());
  EXPECT_EQ(camera->Camera->FieldOfView, IngameCamera::kNormalFieldOfView);
  ASSERT_TRUE(camera->ShakeObject);
  EXPECT_TRUE(camera->Camera->GetGameObject().IsDescendantOf(*camera->ShakeObject));
  ASSERT_TRUE(camera->AudioListenerTarget);
}

TEST_F(IngameCameraTest, ANewReferenceJumpsThenTheCameraGlidesAndSetsThePredictionArea) {
  StartMatch();
  Place(bots[0], 10, -4);
  Place(bots[1], -20, 30);
  Frames(1);
  controller->SetCurrentReference(bots[0]);
  ASSERT_EQ(camera->Target(), &controller->EntityViewUpdater->GetView(bots[0])->GetGameObject());
  ExpectNear(CameraAt(), {10, 0, -4});  // at once, before any frame
  EXPECT_EQ(camera->Velocity(), engine::Vector3::Zero());

  // The character walks: the camera follows smoothly, a part of the way in one frame.
  Place(bots[0], 12, -4);
  Frames(1);
  ExpectNear(ViewAt(bots[0]), {12, 0, -4});
  const float x = CameraAt().X;
  EXPECT_GT(x, 10.05f);
  EXPECT_LT(x, 11.9f);
  EXPECT_EQ(CameraAt().Y, 0);
  EXPECT_GT(camera->Velocity().X, 0);
  // The prediction area sits at the camera with radius 28 (raw 1835008).
  simkit::Session& session = runner->Game();
  ASSERT_TRUE(session.PredictionAreaSet());
  EXPECT_EQ(session.PredictionAreaRadius().RawValue, 1835008);
  EXPECT_EQ(session.PredictionAreaCenter(), FixedPoint::FromFloat(CameraAt().X, CameraAt().Z));
  Frames(60);
  ExpectNear(CameraAt(), {12, 0, -4}, 1e-2f);
  EXPECT_EQ(session.PredictionAreaCenter(), FixedPoint::FromFloat(CameraAt().X, CameraAt().Z));

  // Spectating another player: a jump, not a glide, with the velocity dropped.
  Place(bots[0], 14, -4);
  Frames(1);
  ASSERT_GT(std::abs(camera->Velocity().X), 0);
  controller->SetCurrentReference(bots[1]);
  ExpectNear(CameraAt(), {-20, 0, 30});
  EXPECT_EQ(camera->Velocity(), engine::Vector3::Zero());
  Frames(1);
  ExpectNear(CameraAt(), {-20, 0, 30});

  // A reference without a view: nothing to follow, the camera stays.
  controller->SetCurrentReference(EntityRef{});
  EXPECT_EQ(camera->Target(), nullptr);
  Frames(1);
  ExpectNear(CameraAt(), {-20, 0, 30});
}

TEST_F(IngameCameraTest, TheSniperSiegeModeWidensTheViewOnlyForTheFollowedCharacter) {
  StartMatch();
  controller->SetCurrentReference(local);
  render::Camera& lens = *camera->Camera;
  // Another player's siege mode changes nothing.
  Buff(bots[0], true);
  Frames(40);
  EXPECT_FALSE(camera->ZoomOut());
  EXPECT_EQ(lens.FieldOfView, 12);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(&lens), 0);

  Buff(local, true);
  Frames(1);
  EXPECT_TRUE(camera->ZoomOut());
  EXPECT_EQ(tween::TweenManager::Of(app).Count(&lens), 1);
  Frames(6);  // 0.1 s: the ease in back dips below the start first
  EXPECT_LT(lens.FieldOfView, 12);
  Frames(30);
  EXPECT_FLOAT_EQ(lens.FieldOfView, 17);

  // Leaving the siege mode half way back: the running tween is killed, the new one goes to 12.
  Buff(local, false);
  Frames(15);
  EXPECT_FALSE(camera->ZoomOut());
  Buff(local, true);
  Frames(1);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(&lens), 1);
  Frames(40);
  EXPECT_FLOAT_EQ(lens.FieldOfView, 17);
  Buff(local, false);
  Frames(40);
  EXPECT_FLOAT_EQ(lens.FieldOfView, 12);

  // Following the bot in siege mode widens the view at once on the next frame.
  controller->SetCurrentReference(bots[0]);
  Frames(40);
  EXPECT_FLOAT_EQ(lens.FieldOfView, 17);
}

TEST_F(IngameCameraTest, TheListenerFollowsUntilTheRewardThenStaysFarAway) {
  StartMatch();
  camera->AudioListenerTarget->SetLocalPosition({0, 2, 0});
  Place(bots[0], 5, 6);
  Frames(1);
  controller->SetCurrentReference(bots[0]);
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  ExpectNear(sound->GetGameObject().Position(), {5, 2, 6});

  controller->SetCurrentUIState(IngameController::UIState::Result);
  EXPECT_FALSE(camera->IngameSoundOff());
  controller->SetCurrentUIState(IngameController::UIState::Reward);
  EXPECT_TRUE(camera->IngameSoundOff());
  ExpectNear(sound->GetGameObject().Position(), {10000, 0, 0});
  // The camera goes on following; the listener stays.
  Place(bots[0], 8, 6);
  Frames(30);
  ExpectNear(CameraAt(), {8, 0, 6}, 1e-2f);
  ExpectNear(sound->GetGameObject().Position(), {10000, 0, 0});
  controller->SetCurrentReference(bots[1]);
  ExpectNear(sound->GetGameObject().Position(), {10000, 0, 0});
}

TEST_F(IngameCameraTest, ADisabledCameraHearsNoChangeOfReference) {
  StartMatch();
  Place(bots[0], 3, 3);
  Frames(1);
  camera->SetEnabled(false);
  controller->SetCurrentReference(bots[0]);
  EXPECT_EQ(camera->Target(), nullptr);
  camera->SetEnabled(true);
  controller->SetCurrentReference(bots[1]);
  EXPECT_EQ(camera->Target(), &controller->EntityViewUpdater->GetView(bots[1])->GetGameObject());
}

// A roof with one mesh renderer whose material has a colour.
RoofSwitch* Roof(engine::App& app, int32_t index) {
  engine::GameObject* roof = app.CreateObject("Roof" + std::to_string(index));
  engine::GameObject* mesh = app.CreateObject("Mesh", roof);
  auto* renderer = mesh->AddComponent<render::MeshRenderer>();
  auto material = std::make_shared<render::Material>(nullptr, "Roof");
  material->SetMainColor({0.5f, 0.6f, 0.7f, 1});
  renderer->SetMaterial(material);
  auto* roofSwitch = roof->AddComponent<RoofSwitch>();
  roofSwitch->Index = index;
  roofSwitch->HideObjects = {roof};
  return roofSwitch;
}

float AlphaOf(RoofSwitch& roof) {
  return roof.GetGameObject().Child(0)->GetComponent<render::MeshRenderer>()->GetMaterial(0)->GetMainColor().A;
}

TEST_F(IngameCameraTest, OnlyTheRoofsOfTheFollowedCharactersBuildingFadeAtEightPerSecond) {
  StartMatch();
  RoofSwitch* three = Roof(app, 3);
  RoofSwitch* otherThree = Roof(app, 3);
  RoofSwitch* two = Roof(app, 2);
  controller->SetCurrentReference(local);
  Frame().Get<Sim::Character>(bots[0]).BuildingIndex = 2;  // someone else is in building 2
  Frame().Get<Sim::Character>(local).BuildingIndex = 3;
  Frames(1, 1.0 / 16);
  EXPECT_FLOAT_EQ(three->CurrentAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(AlphaOf(*three), 0.5f);
  EXPECT_FLOAT_EQ(AlphaOf(*otherThree), 0.5f);
  EXPECT_FLOAT_EQ(two->CurrentAlpha(), 1);
  EXPECT_FLOAT_EQ(AlphaOf(*two), 1);
  const engine::Color c = three->GetGameObject().Child(0)->GetComponent<render::MeshRenderer>()->GetMaterial(0)->GetMainColor();
  EXPECT_FLOAT_EQ(c.R, 0.5f);  // only the alpha changes
  Frames(2, 1.0 / 16);
  EXPECT_FLOAT_EQ(AlphaOf(*three), 0);

  // Following the one in building 2 instead.
  controller->SetCurrentReference(bots[0]);
  Frames(1, 1.0 / 32);
  EXPECT_FLOAT_EQ(AlphaOf(*three), 0.25f);
  EXPECT_FLOAT_EQ(AlphaOf(*two), 0.75f);
  // Without a game every roof shows.
  simkit::Runner::ShutdownAll();
  Frames(4, 1.0 / 16);
  EXPECT_FLOAT_EQ(AlphaOf(*three), 1);
  EXPECT_FLOAT_EQ(AlphaOf(*two), 1);
}

}  // namespace
