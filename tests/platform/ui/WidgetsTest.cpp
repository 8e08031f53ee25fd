#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace ui;

namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
  engine::GameObject* canvas = MakeCanvas();

  engine::GameObject* MakeCanvas() {
    engine::GameObject* o = app.CreateObject("Canvas");
    o->AddComponent<Canvas>();
    return o;
  }
  engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, parent);
    o->AddComponent<RectTransform>()->SizeDelta = size;
    return o;
  }
};

TEST_F(WidgetsTest, AToggleGroupKeepsOneOnAndNotifiesEveryChange) {
  auto* group = MakeRect("Group", canvas, {300, 100})->AddComponent<ToggleGroup>();
  std::vector<std::string> changes;
  std::vector<Toggle*> toggles;
  for (const char* name : {"Korean", "English", "Chinese"}) {
    auto* t = MakeRect(name, &group->GetGameObject(), {100, 100})->AddComponent<Toggle>();
    t->OnValueChanged.Add([&changes, t](bool on) { changes.push_back(t->Name() + (on ? "+" : "-")); });
    t->SetGroup(group);
    toggles.push_back(t);
  }
  toggles[0]->SetIsOn(true);
  toggles[2]->SetIsOn(true);
  EXPECT_EQ(changes, (std::vector<std::string>{"Korean+", "Korean-", "Chinese+"}));
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});

  // The one on cannot turn itself off, by a click or by code.
  changes.clear();
  EXPECT_TRUE(toggles[2]->Click());
  toggles[2]->SetIsOn(false);
  EXPECT_TRUE(toggles[2]->IsOn());
  EXPECT_TRUE(changes.empty());

  group->AllowSwitchOff = true;
  toggles[2]->Click();
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(changes, std::vector<std::string>{"Chinese-"});

  // Without notify, no call; a toggle that takes no input does not flip.
  changes.clear();
  toggles[1]->SetIsOnWithoutNotify(true);
  toggles[1]->Interactable = false;
  EXPECT_FALSE(toggles[1]->Click());
  EXPECT_TRUE(toggles[1]->IsOn());
  EXPECT_TRUE(changes.empty());

  // A toggle that joins while on turns the group's other toggle off.
  auto* late = MakeRect("Late", canvas, {10, 10})->AddComponent<Toggle>();
  late->SetIsOn(true);
  late->SetGroup(group);
  EXPECT_FALSE(toggles[1]->IsOn());
  EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{late});
}

// A 200 x 100 view over content of `content` size, anchored at the view's lower-left corner.
struct ScrollFixture {
  ScrollRect* Scroll;
  RectTransform* Content;
};

ScrollFixture MakeScroll(WidgetsTest& test, engine::App& app, engine::GameObject* canvas, Vector2 content,
                         ScrollRect::MovementType movement) {
  (void)test;
  engine::GameObject* view = app.CreateObject("Scroll", canvas);
  auto* viewRect = view->AddComponent<RectTransform>();
  viewRect->SizeDelta = {200, 100};
  auto* scroll = view->AddComponent<ScrollRect>();
  engine::GameObject* c = app.CreateObject("Content", view);
  auto* contentRect = c->AddComponent<RectTransform>();
  contentRect->AnchorMin = contentRect->AnchorMax = contentRect->Pivot = {0, 0};
  contentRect->SizeDelta = content;
  scroll->Content = contentRect;
  scroll->Movement = movement;
  return {scroll, contentRect};
}

TEST_F(WidgetsTest, ScrollNormalizedPositionFollowsContentAndViewSizes) {
  struct Case {
    const char* Name;
    Vector2 ContentSize;
    Vector2 Set;
    Vector2 ExpectedAnchored;  // of the content
    Vector2 ExpectedRead;
  };
  const Case cases[] = {
      {"start", {600, 300}, {0, 0}, {0, 0}, {0, 0}},
      {"end", {600, 300}, {1, 1}, {-400, -200}, {1, 1}},
      {"quarter and half", {600, 300}, {0.25f, 0.5f}, {-100, -100}, {0.25f, 0.5f}},
      {"clamped", {600, 300}, {1.5f, -1}, {-400, 0}, {1, 0}},
      // Content not larger than the view does not scroll on that axis.
      {"fits across", {200, 300}, {0.5f, 0.5f}, {0, -100}, {0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScrollFixture f = MakeScroll(*this, app, canvas, c.ContentSize, ScrollRect::MovementType::Clamped);
    f.Scroll->SetNormalizedPosition(c.Set);
    EXPECT_EQ(f.Content->AnchoredPosition, c.ExpectedAnchored);
    EXPECT_FLOAT_EQ(f.Scroll->HorizontalNormalizedPosition(), c.ExpectedRead.X);
    EXPECT_FLOAT_EQ(f.Scroll->VerticalNormalizedPosition(), c.ExpectedRead.Y);
    engine::Destroy(&f.Scroll->GetGameObject());
    app.Step(enginetest::kFrame);
  }
}

TEST_F(WidgetsTest, ScrollIgnoresNotANumberAndUnrestrictedGoesPastTheEnds) {
  ScrollFixture f = MakeScroll(*this, app, canvas, {600, 300}, ScrollRect::MovementType::Unrestricted);
  std::vector<Vector2> reports;
  f.Scroll->OnValueChanged.Add([&](Vector2 v) { reports.push_back(v); });
  f.Scroll->SetNormalizedPosition({0.5f, std::numeric_limits<float>::quiet_NaN()});
  EXPECT_EQ(f.Content->AnchoredPosition, (Vector2{-200, 0}));
  f.Scroll->SetHorizontalNormalizedPosition(1.5f);
  EXPECT_EQ(f.Content->AnchoredPosition, (Vector2{-600, 0}));
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_FALSE(std::isnan(f.Scroll->VerticalNormalizedPosition()));

  // A viewport of its own: a 100 x 100 window at the view's lower-left corner.
  engine::GameObject* window = app.CreateObject("Viewport", &f.Scroll->GetGameObject());
  auto* viewport = window->AddComponent<RectTransform>();
  viewport->AnchorMin = viewport->AnchorMax = viewport->Pivot = {0, 0};
  viewport->SizeDelta = {100, 100};
  f.Scroll->Viewport = viewport;
  f.Scroll->SetNormalizedPosition({1, 1});
  EXPECT_EQ(f.Content->AnchoredPosition, (Vector2{-500, -200}));
}

TEST_F(WidgetsTest, DraggingAScrollViewMovesItsContentWithinItsMovementType) {
  for (auto movement : {ScrollRect::MovementType::Clamped, ScrollRect::MovementType::Elastic}) {
    ScrollFixture f = MakeScroll(*this, app, canvas, {600, 100}, movement);
    f.Scroll->GetGameObject().AddComponent<Image>();  // something to hit
    f.Scroll->Vertical = false;
    EventSystem& events = EventSystem::Of(app);
    events.DragBy(f.Scroll->GetGameObject(), {-150, 40});
    EXPECT_EQ(f.Content->AnchoredPosition, (Vector2{-150, 0}));
    EXPECT_FLOAT_EQ(f.Scroll->HorizontalNormalizedPosition(), 0.375f);
    // Past the end: a clamped view stops there, an elastic one is put back when the drag ends.
    events.DragBy(f.Scroll->GetGameObject(), {-500, 0});
    EXPECT_EQ(f.Content->AnchoredPosition, (Vector2{-400, 0}));
    EXPECT_FALSE(f.Scroll->Dragging());
    engine::Destroy(&f.Scroll->GetGameObject());
    app.Step(enginetest::kFrame);
  }
}

TEST_F(WidgetsTest, InputFieldTypingFocusLimitAndEndOfEdit) {
  engine::GameObject* o = MakeRect("NameField", canvas, {300, 60});
  o->AddComponent<Image>();
  auto* field = o->AddComponent<InputField>();
  auto* label = MakeRect("Text", o, {300, 60})->AddComponent<Text>();
  field->TextComponent = label;
  field->CharacterLimit = 4;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  field->OnValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  field->OnEndEdit.Add([&](const std::string& t) { ends.push_back(t); });

  EventSystem& events = EventSystem::Of(app);
  EXPECT_FALSE(events.TypeText("x"));  // nothing focused yet
  EXPECT_TRUE(events.Click(*o));
  EXPECT_TRUE(field->IsFocused());
  EXPECT_TRUE(events.TypeText("ab"));
  // The limit counts 16-bit units: the emoji counts two, so "c" fits and the emoji does not.
  EXPECT_TRUE(events.TypeText("c\xF0\x9F\x98\x80"));
  EXPECT_EQ(field->GetText(), "abc");
  EXPECT_TRUE(field->Backspace());
  EXPECT_EQ(label->Value, "ab");
  EXPECT_EQ(changes, (std::vector<std::string>{"a" "b", "abc", "ab"}));

  // A press elsewhere ends the edit.
  events.Tap({5, 5});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"ab"});

  field->Interactable = false;
  EXPECT_FALSE(field->Type("z"));
  EXPECT_EQ(field->GetText(), "ab");
  EXPECT_EQ(InputField::Utf16Length("\xED\x95\x9C\xEA\xB8\x80\xF0\x9F\x98\x80"), 4);  // two Hangul, one emoji
}

TEST_F(WidgetsTest, ScreenPointsAndLocalPointsConvertThroughTheCanvasScale) {
  auto* c = canvas->GetComponent<Canvas>();
  c->ScaleWithScreenSize({2560, 1440}, {1280, 720}, 1);
  EXPECT_FLOAT_EQ(c->ScaleFactor, 2);
  auto* rect = MakeRect("Panel", canvas, {200, 100})->GetComponent<RectTransform>();
  rect->Pivot = {0, 0};
  rect->AnchoredPosition = {100, 50};  // lower-left corner at canvas (740, 410)

  EXPECT_EQ(rect->ScreenToLocal({1480, 820}), (Vector2{0, 0}));
  EXPECT_EQ(rect->ScreenToLocal({1580, 920}), (Vector2{50, 50}));
  EXPECT_EQ(rect->LocalToScreen({50, 50}), (Vector2{1580, 920}));
  EXPECT_TRUE(rect->ContainsScreenPoint({1880, 1020}));
  EXPECT_FALSE(rect->ContainsScreenPoint({1881, 1020}));
  EXPECT_EQ(rect->LocalRect(), (Rect{0, 0, 200, 100}));
  // From the canvas centre to the pivot.
  EXPECT_EQ(rect->LocalPosition(), (Vector2{100, 50}));
  rect->SetLocalPosition({-195, 50});
  EXPECT_EQ(rect->AnchoredPosition, (Vector2{-195, 50}));

  // Matching between the sides blends on a log scale: twice the width and half the height.
  c->ScaleWithScreenSize({2560, 360}, {1280, 720}, 0.5f);
  EXPECT_FLOAT_EQ(c->ScaleFactor, 1);
}

TEST_F(WidgetsTest, ImageFillNativeSizeAndTheScreensSafeArea) {
  auto* image = MakeRect("Icon", canvas, {10, 10})->AddComponent<Image>();
  image->SetFillAmount(1.5f);
  EXPECT_EQ(image->FillAmount(), 1);
  image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(image->FillAmount(), 0);
  image->SetFillAmount(0.3f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 0.3f);

  app.Resources().Add("Sprites/Common/Gold", std::make_shared<engine::Sprite>(64, 32));
  image->SetSprite(app.Resources().Load<engine::Sprite>("Sprites/Common/Gold"));
  EXPECT_EQ(image->SpriteName, "Gold");
  auto* rect = image->GetComponent<RectTransform>();
  rect->AnchorMin = {0, 0};
  rect->AnchorMax = {1, 1};
  image->SetNativeSize();
  EXPECT_EQ(rect->CanvasRect().Size(), (Vector2{64, 32}));

  Screen& screen = Screen::Of(app);
  EXPECT_EQ(screen.SafeArea(), (Rect{0, 0, 1280, 720}));
  screen.SetSize(2400, 1080);
  screen.SetSafeArea(Rect{90, 0, 2220, 1080});
  EXPECT_EQ(screen.SafeArea().X, 90);
  EXPECT_EQ(&Screen::Of(app), &screen);
}

}  // namespace
