// The small components of map scenes and effects: the railway signal light on the head car, the
// billboard facing the main camera, the texture flip-book (its skipping, and a Delay of 0 or less),
// and the follower that ends itself with its target, back to the pool or destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "client/match/Billboard.h"
#include "client/match/FollowTarget.h"
#include "client/match/MaterialTextureSequencer.h"
#include "client/match/SignalLight.h"
#include "client/server/ClientStartup.h"
#include "client/shell/InstanceManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TriggerBox.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "tests/client/server/ServerTestSupport.h"

using namespace Krothals;

namespace {

void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class SceneHelpersTest : public servertest::ServerTest {
 protected:
  SceneHelpersTest() { SetUpClient(app); }
};

TEST_F(SceneHelpersTest, TheSignalLightIsOnWhileTheHeadCarIsInItsBox) {
  engine::GameObject* post = app.CreateObject("SignalLight");
  post->AddComponent<engine::TriggerBox>()->Size = {4, 4, 4};
  auto* animator = post->AddComponent<render::Animator>();
  auto* bell = post->AddComponent<audio::AudioSource>();
  bell->Clip = std::make_shared<engine::AudioClip>(2.0);
  bell->Loop = true;
  auto* light = post->AddComponent<SignalLight>();
  light->Animator = animator;
  light->AudioSource = bell;
  // The train: its head car's collider and a following car's.
  engine::GameObject* head = app.CreateObject("TrainHeadCollider");
  head->AddComponent<engine::TriggerBox>()->Size = {2, 2, 6};
  engine::GameObject* car = app.CreateObject("TrainCarCollider");
  car->AddComponent<engine::TriggerBox>()->Size = {2, 2, 6};
  auto place = [&](float z) {
    head->SetPosition({0, 0, z});
    car->SetPosition({0, 0, z - 9});
    app.Step(0.25);
  };
  place(-20);
  EXPECT_FALSE(bell->IsPlaying());
  place(-4);  // the head reaches the box
  EXPECT_TRUE(bell->IsPlaying());
  EXPECT_EQ(animator->History().back(), (render::AnimatorCall{render::AnimatorCall::Kind::SetBool, "On", 1}));
  place(9);  // the head has left; the car behind it is inside: no head, the light goes off
  EXPECT_FALSE(bell->IsPlaying());
  EXPECT_EQ(animator->History().back(), (render::AnimatorCall{render::AnimatorCall::Kind::SetBool, "On", 0}));
  const auto calls = animator->History().size();
  place(13);  // the car leaves too: nothing more
  EXPECT_EQ(animator->History().size(), calls);
  EXPECT_EQ(bell->Plays, 1);
}

TEST_F(SceneHelpersTest, ABillboardFacesTheWayTheMainCameraFaces) {
  engine::GameObject* cameraObject = app.CreateObject("Camera");
  cameraObject->SetEulerAngles({60, 20, 0});
  cameraObject->AddComponent<render::Camera>()->MainCamera = true;
  engine::GameObject* sprite = app.CreateObject("Sprite");
  sprite->SetPosition({5, 1, 3});
  sprite->AddComponent<Billboard>();
  app.Step(0.25);
  const engine::Quaternion turn = cameraObject->Rotation();
  ExpectNear(sprite->Rotation() * engine::Vector3::Forward(), turn * engine::Vector3::Forward());
  ExpectNear(sprite->Rotation() * engine::Vector3::Up(), turn * engine::Vector3::Up());
  cameraObject->SetEulerAngles({30, 200, 0});
  app.Step(0.25);
  ExpectNear(sprite->Rotation() * engine::Vector3::Forward(), cameraObject->Rotation() * engine::Vector3::Forward());
  ExpectNear(sprite->Position(), {5, 1, 3});

  // Without a main camera at start it keeps its rotation.
  engine::Destroy(cameraObject);
  app.Step(0.25);
  engine::GameObject* alone = app.CreateObject("Alone");
  alone->SetEulerAngles({0, 45, 0});
  alone->AddComponent<Billboard>();
  app.Step(0.25);
  ExpectNear(alone->EulerAngles(), {0, 45, 0}, 1e-3f);
}

struct FlipBook {
  MaterialTextureSequencer* Sequencer;
  render::MeshRenderer* Renderer;
  std::vector<render::Texture> Textures;
  // The picture the material shows, by index into Textures; -1 for another or none.
  int32_t Shown() const {
    const render::Texture t = Renderer->GetMaterial(0)->GetMainTexture();
    for (size_t i = 0; i < Textures.size(); ++i) {
      if (Textures[i] == t) return static_cast<int32_t>(i);
    }
    return -1;
  }
};

FlipBook MakeFlipBook(engine::App& app, float delay, int32_t pictures = 4) {
  engine::GameObject* o = app.CreateObject("FlipBook");
  auto* renderer = o->AddComponent<render::MeshRenderer>();
  renderer->SetMaterial(std::make_shared<render::Material>(nullptr, "Fire"));
  auto* sequencer = o->AddComponent<MaterialTextureSequencer>();
  sequencer->Renderer = renderer;
  sequencer->Delay = delay;
  std::vector<render::Texture> textures;
  for (int32_t i = 0; i < pictures; ++i) textures.push_back(std::make_shared<engine::Sprite>(8, 8));
  sequencer->Textures = textures;
  return {sequencer, renderer, textures};
}

TEST_F(SceneHelpersTest, TheFlipBookShowsAPicturePerDelayWrapsAndSkipsOnLongFrames) {
  FlipBook book = MakeFlipBook(app, 0.25f);
  struct Step {
    double Seconds;
    int32_t Shown;
  };
  // Frames: 0.125 (start and first update), then on; times are exact in binary.
  const Step steps[] = {{0.125, 0}, {0.125, 1}, {0.125, 1}, {0.25, 2}, {0.25, 3}, {0.25, 0},
                        {0.625, 3}, {0.125, 3}, {2.5, 1}};
  for (const Step& s : steps) {
    app.Step(s.Seconds);
    EXPECT_EQ(book.Shown(), s.Shown) << "after a frame of " << s.Seconds;
    EXPECT_GE(book.Sequencer->Time(), 0);
    EXPECT_LT(book.Sequencer->Time(), 0.25f);
  }
  // A tiny Delay and a long frame: counted at once, not stepped picture by picture.
  FlipBook fast = MakeFlipBook(app, 1e-7f, 3);
  app.Step(1000);
  EXPECT_GE(fast.Shown(), 0);
}

TEST_F(SceneHelpersTest, AFlipBookWithoutATimePerPictureShowsTheFirstOne) {
  for (float delay : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    FlipBook book = MakeFlipBook(app, delay);
    for (int i = 0; i < 3; ++i) {
      app.Step(0.25);
      EXPECT_EQ(book.Shown(), 0) << "Delay " << delay;
      EXPECT_EQ(book.Sequencer->Frame(), 0);
    }
  }
  // No textures: the material is left alone.
  FlipBook empty = MakeFlipBook(app, 0.1f, 0);
  app.Step(0.25);
  EXPECT_EQ(empty.Renderer->GetMaterial(0)->GetMainTexture(), nullptr);
}

TEST_F(SceneHelpersTest, AFollowerRidesOnItsTargetAndEndsWithIt) {
  engine::GameObject* target = app.CreateObject("Target");
  target->SetPosition({1, 0, 2});
  engine::GameObject* plain = app.CreateObject("Effect");
  auto* follower = plain->AddComponent<FollowTarget>();
  follower->Initialize(target, {0, 3, 0});
  ExpectNear(plain->Position(), {1, 3, 2});  // placed at once
  target->SetPosition({4, 0, 2});
  app.Step(0.25);
  ExpectNear(plain->Position(), {4, 3, 2});
  // Given another target, it follows that one only.
  engine::GameObject* second = app.CreateObject("Second");
  second->SetPosition({-1, 0, 0});
  follower->Initialize(second, {0, 1, 0});
  target->SetPosition({6, 0, 2});
  app.Step(0.25);
  ExpectNear(plain->Position(), {-1, 1, 0});
  follower->Initialize(target, {0, 3, 0});
  engine::Destroy(second);

  // A pooled copy on the same target.
  app.Resources().AddTemplate("Prefabs/Effect/Test", [](engine::GameObject& root) { root.AddComponent<FollowTarget>(); });
  InstanceManager* pool = InstanceManager::Instance();
  ASSERT_NE(pool, nullptr);
  engine::GameObject* pooled = pool->GetFromResources("Prefabs/Effect/Test");
  ASSERT_NE(pooled, nullptr);
  pooled->GetComponent<FollowTarget>()->Initialize(target, {});
  engine::Ref<engine::GameObject> plainRef(plain), pooledRef(pooled);

  engine::Destroy(target);
  app.Step(0.25);  // the target goes at the end of this frame
  app.Step(0.25);  // the followers see it gone
  app.Step(0.25);
  EXPECT_FALSE(plainRef);  // not a pooled copy: destroyed
  ASSERT_TRUE(pooledRef);  // back in the pool, inactive
  EXPECT_FALSE(pooled->ActiveInHierarchy());
  EXPECT_EQ(pool->GetFromResources("Prefabs/Effect/Test"), pooled);
}

}  // namespace
