#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ShellTestSupport.h"
#include "client/shell/CommonGaugeBar.h"
#include "client/shell/CustomSizeFitter.h"
#include "client/shell/DragThresholdSetter.h"
#include "client/shell/Extensions.h"
#include "client/shell/Rotater2.h"
#include "client/shell/SafeAreaHelper.h"
#include "client/shell/ScrollViewEnsureVisible.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

using namespace Krothals;
using engine::GameObject;
using ui::Vector2;

namespace {

class WidgetsTest : public shelltest::ShellTest {
 protected:
  WidgetsTest() {
    app.Scenes().LoadScene("Title");
    canvas = app.CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
  }
  ui::RectTransform* Rect(const std::string& name, GameObject* parent, Vector2 size) {
    GameObject* o = app.CreateObject(name, parent);
    auto* rect = o->AddComponent<ui::RectTransform>();
    rect->SizeDelta = size;
    return rect;
  }
  GameObject* canvas = nullptr;
};

// Gauge bar.

class GaugeTest : public WidgetsTest {
 protected:
  GaugeTest() {
    GameObject* o = app.CreateObject("Gauge", canvas);
    bar = o->AddComponent<CommonGaugeBar>();
    bar->GaugeText = o->AddComponent<ui::Text>();
    bar->Gauge = app.CreateObject("Fill", o)->AddComponent<ui::Image>();
    bar->SubText = app.CreateObject("Sub", o)->AddComponent<ui::Text>();
    Frames();
  }
  std::string Text() const { return bar->GaugeText->Value; }
  float Fill() const { return bar->Gauge->FillAmount(); }
  CommonGaugeBar* bar = nullptr;
};

TEST_F(GaugeTest, SetDataWritesTheTextTheFillAndTheSubValue) {
  bar->SetData(GaugeData{3, 30, 100});
  EXPECT_EQ(Text(), "30/100");
  EXPECT_FLOAT_EQ(Fill(), 0.3f);
  EXPECT_EQ(bar->SubText->Value, "3");

  bar->SetData(GaugeData{1, 30, 0});
  EXPECT_EQ(Text(), "30 / Max");
  EXPECT_EQ(Fill(), 0);

  bar->SetData(30, 0, 4);  // this form has no "Max" text
  EXPECT_EQ(Text(), "30/0");
  EXPECT_EQ(Fill(), 0);
  EXPECT_EQ(bar->SubText->Value, "4");
}

TEST_F(GaugeTest, ACountUpRunsOneSecondAndEndsExactlyOnItsValue) {
  bar->SetData(30, 100, 0, 20);
  std::vector<std::string> texts{Text()};
  while (bar->IsCountingUp()) {
    Frames();
    texts.push_back(Text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"30/100", "35/100", "40/100", "45/100", "50/100"}));
  EXPECT_FLOAT_EQ(Fill(), 0.5f);

  // Steps of half a unit round to even: 0.5 shows 0, 1.5 shows 2.
  bar->SetData(10, 100, 0, 2);
  texts = {Text()};
  while (bar->IsCountingUp()) {
    Frames();
    texts.push_back(Text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"10/100", "10/100", "11/100", "12/100", "12/100"}));
}

TEST_F(GaugeTest, ANewerSetDataStopsTheRunningCountUp) {
  bar->SetData(30, 100, 0, 20);
  Frames();
  bar->SetData(GaugeData{0, 70, 100});
  EXPECT_FALSE(bar->IsCountingUp());
  Frames(6);
  EXPECT_EQ(Text(), "70/100");

  bar->SetData(30, 100, 0, 20);
  Frames();
  bar->SetData(5, 10, 0);
  Frames(6);
  EXPECT_EQ(Text(), "5/10");
  EXPECT_FLOAT_EQ(Fill(), 0.5f);
}

TEST_F(GaugeTest, AnInactiveGaugeShowsTheEndOfItsCountAtOnce) {
  bar->GetGameObject().SetActive(false);
  bar->SetData(30, 100, 0, 20);
  EXPECT_EQ(Text(), "50/100");
  EXPECT_FLOAT_EQ(Fill(), 0.5f);
}

// Centring in a scroll view.

class ScrollCentreTest : public WidgetsTest {
 protected:
  // A 400 x 300 view over a 1000 x 2000 content hung from the view's top-left corner, with items
  // every 200 units down and one to the right.
  ScrollCentreTest() {
    view = Rect("Scroll", canvas, {400, 300});
    GameObject& viewObject = view->GetGameObject();
    scroll = viewObject.AddComponent<ui::ScrollRect>();
    scroll->Movement = ui::ScrollRect::MovementType::Clamped;
    content = Rect("Content", &viewObject, {1000, 2000});
    content->AnchorMin = content->AnchorMax = content->Pivot = {0, 1};
    scroll->Content = content;
    for (int i = 0; i < 10; ++i) {
      ui::RectTransform* item = Rect("Item" + std::to_string(i), &content->GetGameObject(), {100, 100});
      item->AnchorMin = item->AnchorMax = {0, 1};
      item->AnchoredPosition = {200.0f + 100 * (i % 2), -100.0f - 200 * i};
      items.push_back(item);
    }
    scroll->SetNormalizedPosition({0, 1});
    centre = viewObject.AddComponent<ScrollViewEnsureVisible>();
    centre->MaskTransform = view;
  }
  Vector2 Offset(const ui::RectTransform& item) const {
    return item.CanvasRect().Center() - view->CanvasRect().Center();
  }

  ui::RectTransform* view = nullptr;
  ui::RectTransform* content = nullptr;
  ui::ScrollRect* scroll = nullptr;
  ScrollViewEnsureVisible* centre = nullptr;
  std::vector<ui::RectTransform*> items;
};

TEST_F(ScrollCentreTest, SnapCentresTheItemInTheView) {
  centre->Snap = true;
  centre->CenterOnItem(*items[5]);
  EXPECT_NEAR(Offset(*items[5]).X, 0, 1e-3);
  EXPECT_NEAR(Offset(*items[5]).Y, 0, 1e-3);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(scroll), 0);

  // Items near the ends stop at the content's edge.
  centre->CenterOnItem(*items[9]);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-6);
  centre->CenterOnItem(*items[0]);
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-6);
}

TEST_F(ScrollCentreTest, ItemsNearTheSidesStopAtTheContentsLeftAndRightEdges) {
  ui::RectTransform* left = Rect("Left", &content->GetGameObject(), {100, 100});
  ui::RectTransform* right = Rect("Right", &content->GetGameObject(), {100, 100});
  left->AnchorMin = left->AnchorMax = right->AnchorMin = right->AnchorMax = {0, 1};
  left->AnchoredPosition = {50, -1100};
  right->AnchoredPosition = {950, -1100};
  // Centring either would take the content past its side (x -0.25 and 1.25): it stops there.
  EXPECT_EQ(centre->CenteredPosition(*left).X, 0.0f);
  EXPECT_EQ(centre->CenteredPosition(*right).X, 1.0f);
  centre->Snap = true;
  centre->CenterOnItem(*right);
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 1.0f);
  EXPECT_NEAR(Offset(*right).Y, 0, 1e-3);
  centre->CenterOnItem(*left);
  EXPECT_EQ(scroll->HorizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollCentreTest, WithoutSnapATweenOfAnimTimeMovesThereAndRestartsEvenInPlace) {
  centre->CenterOnItem(*items[3]);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(scroll), 1);
  Frames(2);  // 0.15 s pass in the second frame
  EXPECT_NEAR(Offset(*items[3]).Y, 0, 1e-3);
  EXPECT_EQ(tween::TweenManager::Of(app).Count(scroll), 0);

  const Vector2 before = scroll->NormalizedPosition();
  centre->CenterOnItem(*items[3]);
  centre->CenterOnItem(*items[3]);  // the earlier tween is killed, not stacked
  EXPECT_EQ(tween::TweenManager::Of(app).Count(scroll), 1);
  Frames(2);
  EXPECT_NEAR(scroll->NormalizedPosition().X, before.X, 1e-6);
  EXPECT_NEAR(scroll->NormalizedPosition().Y, before.Y, 1e-6);
}

TEST_F(ScrollCentreTest, AnAxisThatCannotScrollKeepsItsValue) {
  struct Case {
    const char* name;
    bool horizontal;
    float contentWidth;
    ui::ScrollRect::MovementType movement;
  };
  for (const Case& c : {Case{"horizontal off", false, 1000, ui::ScrollRect::MovementType::Clamped},
                        Case{"content as wide as the view", true, 400, ui::ScrollRect::MovementType::Clamped},
                        Case{"unrestricted, narrower content", true, 300, ui::ScrollRect::MovementType::Unrestricted}}) {
    SCOPED_TRACE(c.name);
    scroll->Horizontal = c.horizontal;
    scroll->Movement = c.movement;
    content->SizeDelta.X = c.contentWidth;
    scroll->SetNormalizedPosition({0, 1});
    const float x = scroll->HorizontalNormalizedPosition();
    const Vector2 next = centre->CenteredPosition(*items[4]);
    EXPECT_TRUE(std::isfinite(next.X) && std::isfinite(next.Y));
    EXPECT_EQ(next.X, x);
    EXPECT_NEAR(next.Y, 1 - 750.0f / 1700, 1e-5);

    centre->CenterOnItem(*items[4]);
    Frames(2);
    EXPECT_EQ(scroll->HorizontalNormalizedPosition(), x);
    EXPECT_NEAR(Offset(*items[4]).Y, 0, 1e-3);
  }
}

// Screen adaptation.

TEST_F(WidgetsTest, SafeAreaInsetsTheRectAndPushesTheUnsafeOnesOut) {
  ui::Screen::Of(app).SetSafeArea(ui::Rect{90, 30, 1100, 690});
  ui::RectTransform* panel = Rect("Panel", canvas, {});
  panel->Stretch();
  ui::RectTransform* background = Rect("Background", &panel->GetGameObject(), {});
  background->Stretch();
  ui::RectTransform* bottomBar = Rect("BottomBar", canvas, {});
  bottomBar->Stretch();

  auto* helper = panel->GetGameObject().AddComponent<SafeAreaHelper>();
  helper->UnsafeArea = {background};
  auto* bottom = bottomBar->GetGameObject().AddComponent<SafeAreaHelper>();
  bottom->IsSafeLeft = bottom->IsSafeRight = false;
  bottom->isSafeBottom = true;
  Frames();

  EXPECT_EQ(panel->OffsetMin(), (Vector2{60, 0}));
  EXPECT_EQ(panel->OffsetMax(), (Vector2{-60, 0}));
  EXPECT_EQ(panel->CanvasRect(), (ui::Rect{60, 0, 1160, 720}));
  EXPECT_EQ(background->OffsetMin(), (Vector2{-60, 0}));
  EXPECT_EQ(background->OffsetMax(), (Vector2{60, 0}));
  EXPECT_EQ(background->CanvasRect(), (ui::Rect{0, 0, 1280, 720}));  // still reaches the edges
  EXPECT_EQ(bottomBar->OffsetMin(), (Vector2{0, 20}));
  EXPECT_EQ(bottomBar->OffsetMax(), (Vector2{0, 0}));
}

TEST_F(WidgetsTest, CustomSizeFitterFollowsTheTargetsWidthWithPaddingAndMinimum) {
  ui::RectTransform* label = Rect("Label", canvas, {120, 40});
  ui::RectTransform* frame = Rect("Frame", canvas, {10, 50});
  auto* fitter = frame->GetGameObject().AddComponent<CustomSizeFitter>();
  fitter->Target = label;
  fitter->WidthFadding = 20;
  fitter->MinimumWidth = 200;
  Frames();
  EXPECT_EQ(frame->SizeDelta, (Vector2{200, 50}));
  label->SizeDelta.X = 300;
  Frames();
  EXPECT_EQ(frame->SizeDelta, (Vector2{320, 50}));
  fitter->MinimumWidth = 0;
  label->SizeDelta.X = 10;
  Frames();
  EXPECT_EQ(frame->SizeDelta, (Vector2{30, 50}));
}

TEST_F(WidgetsTest, DragThresholdIsHalfACentimetreInWholePixels) {
  EXPECT_EQ(DragThresholdSetter::ThresholdFor(160), 31);
  EXPECT_EQ(DragThresholdSetter::ThresholdFor(480), 94);
  ui::Screen::Of(app).Dpi = 320;
  app.CreateObject("EventSystem")->AddComponent<DragThresholdSetter>();
  Frames();
  EXPECT_EQ(ui::EventSystem::Of(app).DragThreshold, 62);

  ui::EventSystem::Of(app).DragThreshold = 10;
  ui::Screen::Of(app).Dpi = 0;  // unknown density: the threshold stays
  app.CreateObject("EventSystem2")->AddComponent<DragThresholdSetter>();
  Frames();
  EXPECT_EQ(ui::EventSystem::Of(app).DragThreshold, 10);
}

TEST_F(WidgetsTest, Rotater2TurnsByEulerTimesSpeedOnScaledTime) {
  GameObject* spinner = app.CreateObject("Spinner");
  auto* rotater = spinner->AddComponent<Rotater2>();
  rotater->Euler = {0, 45, 0};
  rotater->Speed = 2;
  Frames();
  EXPECT_NEAR(spinner->LocalEulerAngles().Y, 22.5f, 1e-3);
  app.Time().SetTimeScale(0);
  Frames();
  EXPECT_NEAR(spinner->LocalEulerAngles().Y, 22.5f, 1e-3);
}

// Helpers.

TEST_F(WidgetsTest, FindByNameRecursivelyGoesDepthFirstIgnoringCase) {
  GameObject* robot = app.CreateObject("Robot");
  GameObject* hips = app.CreateObject("hips_jnt", robot);
  GameObject* spine = app.CreateObject("spine_jnt", hips);
  GameObject* chest = app.CreateObject("chest_jnt", spine);
  GameObject* laterChest = app.CreateObject("chest_jnt", robot);  // a later sibling of hips
  using SceneObjectExtensions::FindByNameRecursively;
  EXPECT_EQ(FindByNameRecursively(robot, "chest_jnt"), chest);
  EXPECT_EQ(FindByNameRecursively(robot, "CHEST_JNT"), chest);
  EXPECT_EQ(FindByNameRecursively(robot, "Robot"), nullptr);  // the object itself is not searched
  EXPECT_EQ(FindByNameRecursively(robot, std::nullopt), nullptr);
  EXPECT_EQ(FindByNameRecursively(nullptr, "chest_jnt"), nullptr);
  EXPECT_EQ(FindByNameRecursively(hips, "chest_jnt"), chest);
  EXPECT_NE(laterChest, chest);

  SceneObjectExtensions::SetLayerRecursively(*robot, 9);
  EXPECT_EQ(chest->Layer(), 9);
  EXPECT_EQ(laterChest->Layer(), 9);
  auto* image = SceneObjectExtensions::GetOrAddComponent<ui::Image>(*robot);
  EXPECT_EQ(SceneObjectExtensions::GetOrAddComponent<ui::Image>(*robot), image);
}

TEST_F(WidgetsTest, MaxByAndMinByKeepTheFirstOfEqualKeys) {
  const std::vector<std::pair<int, char>> items{{3, 'a'}, {7, 'b'}, {7, 'c'}, {3, 'd'}};
  auto key = [](const std::pair<int, char>& p) { return p.first; };
  EXPECT_EQ(SequenceExtensions::MaxBy(items, key).second, 'b');
  EXPECT_EQ(SequenceExtensions::MinBy(items, key).second, 'a');
}

TEST_F(WidgetsTest, RandomYieldsEveryElementOnce) {
  const std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8};
  auto order = SequenceExtensions::Random(values);
  std::vector<int> seen;
  while (auto next = order.Next()) seen.push_back(*next);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, values);
  EXPECT_FALSE(SequenceExtensions::Random(std::vector<int>{}).Next());
}

TEST_F(WidgetsTest, UIHelpersReplaceListenersSetAlphaAndPlaceWorldPoints) {
  auto* button = app.CreateObject("Button")->AddComponent<ui::Button>();
  int first = 0, second = 0;
  button->OnClick.Add([&] { ++first; });
  EngineUIExtensions::SetListener(button->OnClick, [&] { ++second; });
  button->Click();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  auto* image = app.CreateObject("Image")->AddComponent<ui::Image>();
  EXPECT_EQ(&EngineUIExtensions::SetA(*image, 0.25f), image);
  EXPECT_EQ(image->GetColor().A, 0.25f);
  EXPECT_EQ(EngineExtensions::SetA(engine::Color::White(), 0.5f).A, 0.5f);

  const ui::Canvas& hud = *canvas->GetComponent<ui::Canvas>();
  {
    engine::LogCapture log;
    EXPECT_EQ(EngineUIExtensions::GetLocalPositionFromWorldPosition(hud, {1, 2, 3}), (Vector2{0, 0}));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  }
  auto* camera = app.CreateObject("Camera")->AddComponent<render::Camera>();
  camera->MainCamera = true;
  camera->GetGameObject().SetActive(false);
  camera->GetGameObject().SetActive(true);
  const engine::Vector3 world = camera->ViewportToWorldPoint({0.75f, 0.25f, 10});
  const Vector2 local = EngineUIExtensions::GetLocalPositionFromWorldPosition(hud, world);
  EXPECT_NEAR(local.X, 320, 1e-2);
  EXPECT_NEAR(local.Y, -180, 1e-2);
}

TEST_F(WidgetsTest, VectorHelpersPickAndReplaceComponents) {
  const engine::Vector3 v{1, 2, 3};
  EXPECT_EQ(EngineExtensions::ToVector2(v), (Vector2{1, 2}));
  EXPECT_EQ(EngineExtensions::ToVector2XZ(v), (Vector2{1, 3}));
  EXPECT_EQ(EngineExtensions::ToVector3XZ({4, 5}), (engine::Vector3{4, 0, 5}));
  EXPECT_EQ(EngineExtensions::SetX(v, 9), (engine::Vector3{9, 2, 3}));
  EXPECT_EQ(EngineExtensions::SetY(v, 9), (engine::Vector3{1, 9, 3}));
}

}  // namespace
