// The lobby rotator: the factor from the screen height (4 when the screen tells none), a drag that
// turns the model about its own up axis by the drag along the camera's right, a short drag that
// counts as a tap, and one pointer at a time.
#include "client/match/PlayerRotator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;

namespace {

// The model's heading in degrees about the up axis (its forward seen from above).
float Heading(const engine::GameObject& model) {
  const engine::Vector3 f = model.Rotation() * engine::Vector3::Forward();
  return static_cast<float>(std::atan2(f.X, f.Z) * 180.0 / 3.14159265358979323846);
}

class PlayerRotatorTest : public ::testing::Test {
 protected:
  PlayerRotatorTest() {
    ui::Screen::Of(app).SetSize(1920, 1080);
    events.DragThreshold = 10;
    model = app.CreateObject("Model");
    cameraObject = app.CreateObject("RenderCamera");
    camera = cameraObject->AddComponent<render::Camera>();
    PlayerRotator::SetRotator(model, camera);
    clicks = PlayerRotator::OnPlayerClick.Add([this] { ++taps; });
  }
  ~PlayerRotatorTest() override {
    PlayerRotator::OnPlayerClick.Remove(clicks);
    PlayerRotator::SetRotator(nullptr, nullptr);
  }
  // The picture the rotator sits on, filling the screen.
  PlayerRotator* Picture() {
    engine::GameObject* canvas = app.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    engine::GameObject* image = app.CreateObject("UnitImage", canvas);
    image->AddComponent<ui::RectTransform>()->SizeDelta = {1920, 1080};
    image->AddComponent<ui::Image>();
    return image->AddComponent<PlayerRotator>();
  }

  engine::App app{enginetest::ManualConfig()};
  ui::EventSystem& events = ui::EventSystem::Of(app);
  engine::GameObject* model = nullptr;
  engine::GameObject* cameraObject = nullptr;
  render::Camera* camera = nullptr;
  int32_t taps = 0;
  engine::Event<>::Subscription clicks = 0;
};

TEST_F(PlayerRotatorTest, TheFactorScalesWithTheScreenHeightAndStaysAtFourWithoutOne) {
  EXPECT_FLOAT_EQ(PlayerRotator::FactorFor(1080), 4);
  EXPECT_FLOAT_EQ(PlayerRotator::FactorFor(2160), 8);
  EXPECT_FLOAT_EQ(PlayerRotator::FactorFor(540), 2);
  EXPECT_FLOAT_EQ(PlayerRotator::FactorFor(0), 4);
  EXPECT_FLOAT_EQ(PlayerRotator::FactorFor(-5), 4);
  ui::Screen::Of(app).SetSize(0, 0);
  PlayerRotator* rotator = Picture();
  EXPECT_FLOAT_EQ(rotator->RotationFactor(), 4);
  // A drag on such a screen turns by a finite amount.
  events.Drag({0, 0}, {-40, 0});
  EXPECT_TRUE(std::isfinite(model->Rotation().W));
  EXPECT_NEAR(Heading(*model), 10, 1e-3f);
}

TEST_F(PlayerRotatorTest, ADragTurnsTheModelByTheDragAlongTheCamerasRightOverTheFactor) {
  ui::Screen::Of(app).SetSize(1920, 2160);  // factor 8
  PlayerRotator* rotator = Picture();
  ASSERT_FLOAT_EQ(rotator->RotationFactor(), 8);
  // 80 px to the right along the camera's right: -10 degrees.
  events.Drag({960, 540}, {1040, 540});
  EXPECT_NEAR(Heading(*model), -10, 1e-3f);
  EXPECT_EQ(taps, 0);
  // Vertical moves are square to the right vector: no turn.
  events.Drag({960, 540}, {960, 700});
  EXPECT_NEAR(Heading(*model), -10, 1e-3f);
  // A camera turned half round: its right points left, so the same drag turns the other way.
  cameraObject->SetEulerAngles({0, 180, 0});
  events.Drag({960, 540}, {1040, 540});
  EXPECT_NEAR(Heading(*model), 0, 1e-3f);
  EXPECT_EQ(rotator->PointerId(), -1);

  // A model tilted over turns about its own up axis.
  cameraObject->SetEulerAngles({0, 0, 0});
  model->SetEulerAngles({90, 0, 0});
  const engine::Vector3 up = model->Rotation() * engine::Vector3::Up();
  events.Drag({960, 540}, {1040, 540});

  {
    const engine::Vector3 after = model->Rotation() * engine::Vector3::Up();
    EXPECT_NEAR(after.X, up.X, 1e-4f);
    EXPECT_NEAR(after.Y, up.Y, 1e-4f);
    EXPECT_NEAR(after.Z, up.Z, 1e-4f);
  }
}

TEST_F(PlayerRotatorTest, AShortDragIsATapAndOnlyTheFirstPointerCounts) {
  Picture();
  events.Drag({960, 540}, {966, 540});  // 6 px, under the threshold of 10
  EXPECT_EQ(taps, 1);
  EXPECT_NEAR(Heading(*model), 0, 1e-4f);

  // A second finger while the first is down is ignored: neither turns nor taps.
  events.PointerDown(1, {960, 540});
  events.PointerDown(2, {500, 500});
  events.PointerMove(2, {600, 500});
  EXPECT_NEAR(Heading(*model), 0, 1e-4f);
  events.PointerUp(2, {600, 500});
  EXPECT_EQ(taps, 1);
  events.PointerMove(1, {1000, 540});
  events.PointerUp(1, {1000, 540});
  EXPECT_EQ(taps, 1);  // dragged: no tap
  EXPECT_NEAR(Heading(*model), -10, 1e-3f);

  // Nothing to turn: a drag does nothing, a tap is still a tap.
  PlayerRotator::SetRotator(nullptr, nullptr);
  events.Tap({960, 540});
  EXPECT_EQ(taps, 2);
}

}  // namespace
