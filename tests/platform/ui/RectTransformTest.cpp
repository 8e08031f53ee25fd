#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/engine/App.h"
#include "tests/platform/engine/EngineTestSupport.h"
#include "platform/ui/Canvas.h"

using namespace ui;

namespace {

struct RectCase {
  const char* Name;
  Vector2 AnchorMin, AnchorMax, Pivot, SizeDelta, AnchoredPosition;
  Rect Expected;  // inside a parent at (100, 50) of 400 x 200
};

TEST(RectTransformTest, RectInItsParentFollowsAnchorsPivotSizeAndPosition) {
  const Rect parent{100, 50, 400, 200};
  const RectCase cases[] = {
      {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}, {250, 130, 100, 40}},
      {"moved from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {10, -20}, {260, 110, 100, 40}},
      {"pivot at the lower-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {0, 0}, {300, 150, 100, 40}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {110, 55, 380, 190}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, 0}, {100, 220, 400, 30}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {50, 50}, {-5, -5}, {445, 195, 50, 50}},
  };
  engine::App app{enginetest::ManualConfig()};
  auto* rect = app.CreateObject("Rect")->AddComponent<RectTransform>();
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    rect->AnchorMin = c.AnchorMin;
    rect->AnchorMax = c.AnchorMax;
    rect->Pivot = c.Pivot;
    rect->SizeDelta = c.SizeDelta;
    rect->AnchoredPosition = c.AnchoredPosition;
    EXPECT_EQ(rect->RectIn(parent), c.Expected);
  }
}

TEST(RectTransformTest, SettingOneOffsetMovesOnlyThatCorner) {
  engine::App app{enginetest::ManualConfig()};
  auto* rect = app.CreateObject("Rect")->AddComponent<RectTransform>();
  rect->Pivot = {0.25f, 0.75f};
  rect->SizeDelta = {80, 40};
  rect->AnchoredPosition = {10, 20};
  const Rect parent{0, 0, 400, 200};
  const Rect before = rect->RectIn(parent);

  rect->SetOffsetMin(rect->OffsetMin() - Vector2{8, 4});
  Rect after = rect->RectIn(parent);
  EXPECT_EQ(after.Min(), before.Min() - (Vector2{8, 4}));
  EXPECT_EQ(after.Max(), before.Max());

  rect->SetOffsetMax(rect->OffsetMax() + Vector2{2, 6});
  const Rect last = rect->RectIn(parent);
  EXPECT_EQ(last.Min(), after.Min());
  EXPECT_EQ(last.Max(), after.Max() + (Vector2{2, 6}));
}

TEST(RectTransformTest, CanvasRectNestsThroughParentsFromTheCanvas) {
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* root = app.CreateObject("Canvas");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->Size = {1600, 900};
  canvas->ScaleFactor = 2;  // 800 x 450 canvas units
  auto* rootRect = root->AddComponent<RectTransform>();
  rootRect->SizeDelta = {1, 1};  // ignored: a root canvas's rectangle is the canvas's
  engine::GameObject* panel = app.CreateObject("Panel", root);
  auto* panelRect = panel->AddComponent<RectTransform>();
  panelRect->AnchorMin = {0.5f, 0};
  panelRect->AnchorMax = {1, 1};
  panelRect->SizeDelta = {0, 0};
  engine::GameObject* button = app.CreateObject("Button", panel);
  auto* buttonRect = button->AddComponent<RectTransform>();
  buttonRect->SizeDelta = {100, 50};

  EXPECT_EQ(rootRect->CanvasRect(), (Rect{0, 0, 800, 450}));
  EXPECT_EQ(panelRect->CanvasRect(), (Rect{400, 0, 400, 450}));
  EXPECT_EQ(buttonRect->CanvasRect(), (Rect{550, 200, 100, 50}));
}

}  // namespace
