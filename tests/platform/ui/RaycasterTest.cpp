#include "platform/ui/Raycaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"
#include "tests/platform/engine/EngineTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace ui;

namespace {

// Two screens' worth of UI: a scene canvas with a button, and an overlay canvas above it.
class RaycasterTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};

  engine::GameObject* MakeCanvas(const std::string& name, int32_t sortOrder) {
    engine::GameObject* o = app.CreateObject(name);
    o->AddComponent<Canvas>()->SortOrder = sortOrder;
    return o;
  }
  // A full-canvas image by default; `size` gives a centred one.
  Image* MakeImage(const std::string& name, engine::GameObject* parent, Vector2 size = {}) {
    engine::GameObject* o = app.CreateObject(name, parent);
    auto* rect = o->AddComponent<RectTransform>();
    if (size == Vector2{}) {
      rect->Stretch();
    } else {
      rect->SizeDelta = size;
    }
    return o->AddComponent<Image>();
  }
  std::string HitAt(Vector2 point) {
    Graphic* hit = Raycaster::Raycast(app, point);
    return hit ? hit->Name() : "none";
  }
};

TEST_F(RaycasterTest, TopmostIsTheHighestSortOrderThenTheLastDrawn) {
  engine::GameObject* overlay = MakeCanvas("Overlay", 10);  // made first, sorted above
  engine::GameObject* scene = MakeCanvas("Scene", 0);
  MakeImage("Background", scene);
  MakeImage("Panel", scene, {200, 200});
  Image* blocker = MakeImage("Blocker", overlay, {100, 100});

  EXPECT_EQ(HitAt({640, 360}), "Blocker");
  EXPECT_EQ(HitAt({640 + 80, 360}), "Panel");  // beside the blocker, on the panel drawn last
  EXPECT_EQ(HitAt({10, 10}), "Background");
  EXPECT_EQ(HitAt({-10, 10}), "none");

  // What does not take input lets the pointer through.
  blocker->RaycastTarget = false;
  EXPECT_EQ(HitAt({640, 360}), "Panel");
  blocker->RaycastTarget = true;
  blocker->SetEnabled(false);
  EXPECT_EQ(HitAt({640, 360}), "Panel");
  blocker->SetEnabled(true);
  overlay->SetActive(false);
  EXPECT_EQ(HitAt({640, 360}), "Panel");
}

TEST_F(RaycasterTest, ScreenPointsAreScaledIntoCanvasUnits) {
  engine::GameObject* root = MakeCanvas("Canvas", 0);
  auto* canvas = root->GetComponent<Canvas>();
  canvas->Size = {2560, 1440};
  canvas->ScaleFactor = 2;  // 1280 x 720 units
  MakeImage("Corner", root, {100, 100})->GetComponent<RectTransform>()->AnchorMin = {0, 0};
  auto* rect = root->Find("Corner")->GetComponent<RectTransform>();
  rect->AnchorMax = {0, 0};
  rect->Pivot = {0, 0};  // units 0..100, pixels 0..200
  EXPECT_EQ(HitAt({150, 150}), "Corner");
  EXPECT_EQ(HitAt({250, 150}), "none");
}

TEST_F(RaycasterTest, AClickReachesTheButtonUnderItsLabelButNotUnderABlocker) {
  engine::GameObject* scene = MakeCanvas("Scene", 0);
  Image* face = MakeImage("Button", scene, {200, 80});
  auto* button = face->GetGameObject().AddComponent<Button>();
  engine::GameObject* label = app.CreateObject("Label", &face->GetGameObject());
  label->AddComponent<RectTransform>()->Stretch();
  auto* text = label->AddComponent<Text>();
  text->RaycastTarget = true;
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });

  EXPECT_EQ(Raycaster::Click(app, {640, 360}), button);
  EXPECT_EQ(clicks, 1);

  button->Interactable = false;
  EXPECT_EQ(Raycaster::Click(app, {640, 360}), nullptr);
  EXPECT_FALSE(button->Click());
  button->Interactable = true;

  engine::GameObject* overlay = MakeCanvas("Overlay", 100);
  MakeImage("Blocker", overlay)->SetColor(Color::Clear());  // invisible, still blocking
  EXPECT_EQ(Raycaster::Click(app, {640, 360}), nullptr);
  EXPECT_EQ(clicks, 1);
  overlay->SetActive(false);
  EXPECT_EQ(Raycaster::Click(app, {640, 360}), button);
  EXPECT_EQ(clicks, 2);
}

TEST(TextTest, RichTextIsKeptAsWritten) {
  engine::App app{enginetest::ManualConfig()};
  auto* text = app.CreateObject("Text")->AddComponent<Text>();
  text->Value = "<color=#ffcc00>100</color> <b>Gold</b>";
  EXPECT_EQ(text->Value, "<color=#ffcc00>100</color> <b>Gold</b>");
  EXPECT_TRUE(text->RichText);
  EXPECT_FALSE(text->RaycastTarget);
}

TEST_F(RaycasterTest, AnImageWithAnAlphaThresholdTakesThePointerOnlyWhereItsSpriteIsDrawn) {
  engine::GameObject* scene = MakeCanvas("Scene", 0);
  MakeImage("Background", scene);
  Image* map = MakeImage("Map", scene, {100, 100});
  // A 4 × 2 picture: the left half transparent, the right half opaque, stretched over 100 × 100.
  auto sprite = std::make_shared<engine::Sprite>(4, 2);
  sprite->AlphaMask = {0, 0, 255, 255, 0, 10, 255, 255};
  map->SetSprite(sprite);
  // No threshold: the whole rectangle, as without a mask.
  EXPECT_EQ(HitAt({640 - 40, 360}), "Map");
  map->AlphaHitTestMinimumThreshold = 0.1f;
  EXPECT_EQ(HitAt({640 - 40, 360 - 20}), "Background");
  EXPECT_EQ(HitAt({640 + 40, 360 - 20}), "Map");
  EXPECT_EQ(HitAt({640 + 2, 360 + 20}), "Map");
  // A mask that does not fit the sprite's size counts as opaque.
  sprite->AlphaMask.pop_back();
  EXPECT_EQ(HitAt({640 - 40, 360 - 20}), "Map");
}

// Takes the pointer only within `Radius` of its rectangle's centre.
class RoundArea : public engine::Behaviour, public IRaycastFilter {
 public:
  float Radius = 0;
  bool IsRaycastLocationValid(Vector2 point, const Rect& rect) const override {
    const Vector2 d = point - rect.Center();
    return d.X * d.X + d.Y * d.Y <= Radius * Radius;
  }
};

TEST_F(RaycasterTest, AFilterNarrowsItsObjectAndEverythingBelowIt) {
  engine::GameObject* scene = MakeCanvas("Scene", 0);
  MakeImage("Background", scene);
  Image* stick = MakeImage("Stick", scene, {200, 200});
  auto* area = stick->GetGameObject().AddComponent<RoundArea>();
  area->Radius = 50;
  MakeImage("Handle", &stick->GetGameObject(), {40, 40});
  MakeImage("Ring", &stick->GetGameObject());  // as large as the stick, drawn on top of it

  EXPECT_EQ(HitAt({640, 360}), "Ring");
  EXPECT_EQ(HitAt({640 + 45, 360}), "Ring");
  // Inside the rectangles, outside the round area: the filter on the parent lets it through.
  EXPECT_EQ(HitAt({640 + 90, 360 + 90}), "Background");
  // A disabled filter narrows nothing.
  area->SetEnabled(false);
  EXPECT_EQ(HitAt({640 + 90, 360 + 90}), "Ring");
  area->SetEnabled(true);
  area->Radius = 0;
  EXPECT_EQ(HitAt({640 + 1, 360}), "Background");
}

}  // namespace
