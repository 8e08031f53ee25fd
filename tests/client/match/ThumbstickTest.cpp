// The touch stick on its own, driven through the UI event system: the round hit area, the click
// slop and click time, Fixed and Float backgrounds, the dead zone and magnitude curve, Buttons,
// disabling during a touch, and the per-frame events.
#include "client/match/Thumbstick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;

namespace {

// A 1280 x 720 canvas at one pixel per unit with a stick whose origin is the screen's centre; its
// rectangle is 2 x InputRadius square.
class ThumbstickTest : public ::testing::Test {
 protected:
  ThumbstickTest() {
    canvas = app.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
  }

  Thumbstick* Make(Thumbstick::InputType input, Thumbstick::PositionType position, int32_t inputRadius = 200) {
    const std::string path = "Test/Stick" + std::to_string(made++);
    app.Resources().AddTemplate(path, [=](engine::GameObject& root) {
      engine::App& a = root.GetApp();
      const float side = 2.0f * static_cast<float>(inputRadius);
      root.AddComponent<ui::RectTransform>()->SizeDelta = {side, side};
      auto* stick = root.AddComponent<Thumbstick>();
      stick->Input = input;
      stick->Position = position;
      stick->InputRadius = inputRadius;
      auto image = [&](const char* name, engine::GameObject* parent) {
        engine::GameObject* o = a.CreateObject(name, parent);
        o->AddComponent<ui::RectTransform>()->SizeDelta = {200, 200};
        return o->AddComponent<ui::Image>();
      };
      stick->BackgroundImage = image("Background", &root);
      ui::Color half{1, 1, 1, 0.8f};
      stick->BackgroundImage->SetColor(half);
      stick->HandleImage = image("Handle", &stick->BackgroundImage->GetGameObject());
      stick->CooldownImage = image("Cooldown", &stick->BackgroundImage->GetGameObject());
      stick->DisableImage = a.CreateObject("Disabled", &root);
      stick->DisableImage->SetActive(false);
      stick->NoHaveItemButton = a.CreateObject("NoItem", &root);
      stick->NoHaveItemButton->SetActive(false);
    });
    auto* stick = app.Instantiate(path, canvas)->GetComponent<Thumbstick>();
    stick->onPress.Add([this](Thumbstick*) { log.push_back("press"); });
    stick->onClick.Add([this](Thumbstick*) { log.push_back("click"); });
    stick->onRelease.Add([this](Thumbstick* s, bool isClick) {
      log.push_back(std::string(isClick ? "release-click" : "release") + (s->Magnitude() > 0 ? "-aimed" : ""));
    });
    return stick;
  }
  // A point `offset` units from the screen's centre.
  static ui::Vector2 At(ui::Vector2 offset) { return ui::Vector2{640, 360} + offset; }
  void Down(ui::Vector2 offset, int32_t pointer = 0) { events().PointerDown(pointer, At(offset)); }
  void Move(ui::Vector2 offset, int32_t pointer = 0) { events().PointerMove(pointer, At(offset)); }
  void Up(ui::Vector2 offset, int32_t pointer = 0) { events().PointerUp(pointer, At(offset)); }
  ui::EventSystem& events() { return ui::EventSystem::Of(app); }
  std::string Log() {
    std::string joined;
    for (const auto& l : log) joined += (joined.empty() ? "" : " ") + l;
    log.clear();
    return joined;
  }

  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* canvas = nullptr;
  std::vector<std::string> log;
  int made = 0;
};

TEST_F(ThumbstickTest, MagnitudeRisesFromTheDeadZoneOnItsCurve) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float From, To, Value, Expected;
  };
  const Case cases[] = {{0.18f, 1, 0.18f, 0}, {0.18f, 1, 0.1f, 0}, {0.18f, 1, 1, 1},   {0.18f, 1, 0.59f, 0.5f},
                        {1, 1, 1, 0},         {inf, 1, 0.5f, 0},     {0.18f, 1, nan, 0}, {nan, 1, 0.5f, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Thumbstick::InverseLerp(c.From, c.To, c.Value), c.Expected) << c.From << " " << c.Value;

  Thumbstick* stick = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  EXPECT_FLOAT_EQ(stick->DeadZone(), 0.18f);
  stick->RawMagnitude = 0.59f;
  EXPECT_FLOAT_EQ(stick->Magnitude(), std::pow(0.5f, 1.333f));
  EXPECT_FALSE(stick->IsDragging() && stick->RawMagnitude < 0.18f);
  // An authored radius of 36 leaves no travel beyond the dead zone, one of 0 no dead zone to
  // divide by: never a NaN. A smaller or a negative one gives no aim either, even at rest.
  for (int32_t radius : {36, 0, 20, -50}) {
    Thumbstick* odd = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed, radius);
    for (float raw : {0.0f, 0.5f, 1.0f}) {
      odd->RawMagnitude = raw;
      EXPECT_EQ(odd->Magnitude(), 0.0f) << radius << " " << raw;
    }
  }
}

TEST_F(ThumbstickTest, FixedSticksAimFromTheirOriginAfterTheClickSlop) {
  Thumbstick* stick = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  Down({5, 0});
  EXPECT_EQ(Log(), "press");
  EXPECT_TRUE(stick->IsHolding());
  Move({15, 10});  // 11.2 units from the touch-down point: still a click, nothing aimed
  EXPECT_EQ(stick->RawMagnitude, 0);
  Move({60, 0});
  EXPECT_FLOAT_EQ(stick->RawMagnitude, 0.6f);
  EXPECT_EQ(stick->Vector, (ui::Vector2{1, 0}));
  EXPECT_FLOAT_EQ(stick->Angle, std::atan2(-1.0f, 0.0f));
  EXPECT_FLOAT_EQ(stick->HandleImage->GetComponent<ui::RectTransform>()->AnchoredPosition.X, 60);
  Move({0, -300});  // beyond the handle's travel: clamped to 1, and still followed outside the area
  EXPECT_EQ(stick->RawMagnitude, 1);
  EXPECT_FLOAT_EQ(std::abs(stick->Angle), std::acos(-1.0f));  // straight down: plus or minus pi
  Up({0, -300});
  EXPECT_EQ(Log(), "release-aimed");
  EXPECT_FALSE(stick->IsHolding());
  EXPECT_EQ(stick->RawMagnitude, 0);
  EXPECT_EQ(stick->Vector, (ui::Vector2{0, -1}));  // the last direction stays
  EXPECT_EQ(stick->HandleImage->GetComponent<ui::RectTransform>()->AnchoredPosition, (ui::Vector2{}));

  // A Fixed touch beyond the handle's travel is no click from the start, and aims at once.
  Down({0, 150});
  EXPECT_EQ(stick->RawMagnitude, 1);
  Up({0, 150});
  EXPECT_EQ(Log(), "press release-aimed");
}

TEST_F(ThumbstickTest, FloatBackgroundsJumpToTheTouchAndComeBack) {
  Thumbstick* stick = Make(Thumbstick::InputType::MainStick, Thumbstick::PositionType::Float);
  auto* background = stick->BackgroundImage->GetComponent<ui::RectTransform>();
  Down({80, 0});
  EXPECT_EQ(background->AnchoredPosition, (ui::Vector2{80, 0}));
  EXPECT_EQ(stick->RawMagnitude, 0);
  Move({80, 50});
  EXPECT_FLOAT_EQ(stick->RawMagnitude, 0.5f);
  EXPECT_EQ(stick->Vector, (ui::Vector2{0, 1}));
  EXPECT_EQ(stick->Angle, 0);
  Move({80, 10});  // back inside the dead zone: held, not dragging, magnitude 0
  EXPECT_FALSE(stick->IsDragging());
  EXPECT_EQ(stick->Magnitude(), 0);
  Up({80, 10});
  EXPECT_EQ(Log(), "press release");
  EXPECT_EQ(background->AnchoredPosition, (ui::Vector2{}));
}

TEST_F(ThumbstickTest, TapsClickWithinASecondAndReleaseAsClicksAnyway) {
  Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  Down({0, 0});
  app.Step(1.0);
  Up({0, 0});
  EXPECT_EQ(Log(), "press click release-click");
  Down({0, 0});
  app.Step(1.25);
  Up({3, 3});
  EXPECT_EQ(Log(), "press release-click");
}

TEST_F(ThumbstickTest, AButtonNeverAimsAndAMovedTouchStaysAClick) {
  Thumbstick* button = Make(Thumbstick::InputType::Button, Thumbstick::PositionType::Float);
  Down({90, 0});
  Move({90, 120});
  EXPECT_EQ(button->RawMagnitude, 0);
  EXPECT_EQ(button->Vector, (ui::Vector2{}));
  EXPECT_EQ(button->BackgroundImage->GetComponent<ui::RectTransform>()->AnchoredPosition, (ui::Vector2{}));
  EXPECT_EQ(button->HandleImage->GetComponent<ui::RectTransform>()->AnchoredPosition, (ui::Vector2{}));
  Up({90, 120});
  EXPECT_EQ(Log(), "press click release-click");
}

TEST_F(ThumbstickTest, OnlyTouchesInsideTheRoundAreaOfAnEnabledStickWithItsItemAreTaken) {
  Thumbstick* stick = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  // Inside the square rectangle, outside the radius; the handle image there takes nothing either.
  Down({150, 150});
  EXPECT_FALSE(stick->IsHolding());
  Up({150, 150});
  Down({0, 199});
  EXPECT_TRUE(stick->IsHolding());
  Down({0, 0}, 1);  // a second finger is not followed
  Move({0, 0}, 1);
  Up({0, 0}, 1);
  Up({0, 199});
  EXPECT_EQ(Log(), "press release-aimed");

  stick->SetHasItem(false);
  EXPECT_TRUE(stick->NoHaveItemButton->ActiveSelf());
  Down({0, 0});
  Up({0, 0});
  stick->SetHasItem(true);
  EXPECT_FALSE(stick->NoHaveItemButton->ActiveSelf());
  stick->SetIsEnabled(false);
  Down({0, 0});
  Up({0, 0});
  EXPECT_EQ(Log(), "");
  stick->SetIsEnabled(true);
  Down({0, 0});
  Up({0, 0});
  EXPECT_EQ(Log(), "press click release-click");
}

TEST_F(ThumbstickTest, DisablingDuringATouchEndsItAsAPointerUp) {
  Thumbstick* stick = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  Down({0, 0});
  Move({0, 80});
  stick->SetIsEnabled(false);
  EXPECT_EQ(Log(), "press release-aimed");
  EXPECT_FALSE(stick->IsHolding());
  EXPECT_EQ(stick->RawMagnitude, 0);
  EXPECT_TRUE(stick->DisableImage->ActiveSelf());
  EXPECT_FLOAT_EQ(stick->BackgroundImage->GetColor().A, 0.4f);  // half the authored 0.8
  EXPECT_FLOAT_EQ(stick->HandleImage->GetColor().A, 0.5f);
  EXPECT_FALSE(stick->HandleImage->RaycastTarget);
  // The pointer's own up later ends nothing more.
  Move({0, 90});
  Up({0, 90});
  EXPECT_EQ(Log(), "");
  stick->SetIsEnabled(false);  // no change: nothing happens
  stick->SetIsEnabled(true);
  EXPECT_FLOAT_EQ(stick->BackgroundImage->GetColor().A, 0.8f);
  EXPECT_FALSE(stick->DisableImage->ActiveSelf());
}

TEST_F(ThumbstickTest, CooldownSpritesAndFrameEvents) {
  Thumbstick* stick = Make(Thumbstick::InputType::SubStick, Thumbstick::PositionType::Fixed);
  stick->SetCooldown(1.5f);
  EXPECT_EQ(stick->Cooldown(), 1.5f);
  EXPECT_EQ(stick->CooldownImage->FillAmount(), 1);
  stick->SetCooldown(-0.5f);
  EXPECT_EQ(stick->CooldownImage->FillAmount(), 0);
  stick->SetCooldown(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(stick->CooldownImage->FillAmount(), 0);

  auto icon = std::make_shared<engine::Sprite>(96, 64);
  stick->SetSprite(icon);
  for (ui::Image* image : {stick->HandleImage.Get(), stick->CooldownImage.Get(), stick->BackgroundImage.Get()}) {
    EXPECT_EQ(image->Sprite, icon);
    EXPECT_EQ(image->GetComponent<ui::RectTransform>()->SizeDelta, (ui::Vector2{96, 64}));
  }
  stick->SetSprite(nullptr);
  EXPECT_EQ(stick->HandleImage->Sprite, icon);
  EXPECT_EQ(stick->Mesh().CurrentVertCount(), 0);  // the stick itself draws nothing

  stick->onUpdate.Add([this](Thumbstick*) { log.push_back("update"); });
  stick->onFixedUpdate.Add([this](Thumbstick*) { log.push_back("fixed"); });
  app.Step(0.25);
  app.Step(0.25);
  EXPECT_EQ(Log(), "update fixed update fixed");
}

}  // namespace
