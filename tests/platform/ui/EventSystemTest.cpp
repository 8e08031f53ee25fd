#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Raycaster.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace ui;

namespace {

// Writes every pointer event it gets as "<name>.<event>" (drags with their delta).
class Recorder : public engine::Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  Recorder(std::vector<std::string>& log, bool threshold = true) : log_(log), threshold_(threshold) {}
  void OnPointerDown(PointerEventData&) override { log_.push_back(Name() + ".down"); }
  void OnPointerUp(PointerEventData&) override { log_.push_back(Name() + ".up"); }
  void OnPointerClick(PointerEventData&) override { log_.push_back(Name() + ".click"); }
  void OnInitializePotentialDrag(PointerEventData& d) override { d.UseDragThreshold = threshold_; }
  void OnBeginDrag(PointerEventData& d) override { log_.push_back(Name() + ".begin@" + Text(d.Position)); }
  void OnDrag(PointerEventData& d) override { log_.push_back(Name() + ".drag+" + Text(d.Delta)); }
  void OnEndDrag(PointerEventData&) override { log_.push_back(Name() + ".end"); }

 private:
  static std::string Text(Vector2 v) { return std::to_string(static_cast<int>(v.X)) + "," + std::to_string(static_cast<int>(v.Y)); }
  std::vector<std::string>& log_;
  bool threshold_;
};

// Records only clicks: a button-like child inside a draggable panel.
class ClickOnly : public engine::Behaviour, public IPointerClickHandler {
 public:
  explicit ClickOnly(std::vector<std::string>& log) : log_(log) {}
  void OnPointerClick(PointerEventData&) override { log_.push_back(Name() + ".click"); }

 private:
  std::vector<std::string>& log_;
};

class EventSystemTest : public ::testing::Test {
 protected:
  engine::App app{enginetest::ManualConfig()};
  EventSystem& events = EventSystem::Of(app);
  std::vector<std::string> log;

  engine::GameObject* MakeCanvas(const std::string& name, int32_t sortOrder) {
    engine::GameObject* o = app.CreateObject(name);
    o->AddComponent<Canvas>()->SortOrder = sortOrder;
    return o;
  }
  // An image of `size` centred on its parent.
  engine::GameObject* MakeImage(const std::string& name, engine::GameObject* parent, Vector2 size) {
    engine::GameObject* o = app.CreateObject(name, parent);
    o->AddComponent<RectTransform>()->SizeDelta = size;
    o->AddComponent<Image>();
    return o;
  }
  std::string Take() {
    std::string joined;
    for (const auto& l : log) joined += (joined.empty() ? "" : " ") + l;
    log.clear();
    return joined;
  }
};

TEST_F(EventSystemTest, ADragBeginsAtTheThresholdAndMovesByTheDelta) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  MakeImage("Panel", canvas, {400, 400})->AddComponent<Recorder>(log);
  events.DragThreshold = 10;

  events.PointerDown(1, {640, 360});
  EXPECT_EQ(Take(), "Panel.down");
  events.PointerMove(1, {645, 360});  // 5 px: below the threshold
  EXPECT_EQ(Take(), "");
  events.PointerMove(1, {650, 360});  // 10 px: the drag begins and moves in the same event
  EXPECT_EQ(Take(), "Panel.begin@650,360 Panel.drag+5,0");
  events.PointerMove(1, {650, 340});
  EXPECT_EQ(Take(), "Panel.drag+0,-20");
  // The press and the drag are one object, so the press lasts to the release and clicks there.
  events.PointerUp(1, {650, 340});
  EXPECT_EQ(Take(), "Panel.up Panel.click Panel.end");
  EXPECT_EQ(events.Pointer(1), nullptr);

  // Released off the panel: no click.
  events.PointerDown(1, {640, 360});
  events.PointerUp(1, {5, 5});
  EXPECT_EQ(Take(), "Panel.down Panel.up");
}

TEST_F(EventSystemTest, ADragTakenByTheParentEndsTheChildsPressWithoutAClick) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  engine::GameObject* list = MakeImage("List", canvas, {400, 400});
  engine::GameObject* row = MakeImage("Row", list, {100, 100});
  auto* button = row->AddComponent<Button>();
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });
  // The list only drags, as a scroll view does.
  class Dragger : public engine::Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
   public:
    int Drags = 0;
    void OnBeginDrag(PointerEventData&) override {}
    void OnDrag(PointerEventData&) override { ++Drags; }
    void OnEndDrag(PointerEventData&) override {}
  };
  auto* drags = list->AddComponent<Dragger>();

  EXPECT_EQ(events.Tap({640, 360}), row);
  EXPECT_EQ(clicks, 1);

  events.Drag({640, 360}, {640, 400}, 4);
  EXPECT_EQ(drags->Drags, 4);
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AHandlerWithoutThresholdDragsAtOnceAndPointersAreIndependent) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  engine::GameObject* left = MakeImage("Left", canvas, {100, 100});
  left->GetComponent<RectTransform>()->AnchoredPosition = {-300, 0};
  left->AddComponent<Recorder>(log, false);
  engine::GameObject* right = MakeImage("Right", canvas, {100, 100});
  right->GetComponent<RectTransform>()->AnchoredPosition = {300, 0};
  right->AddComponent<Recorder>(log);

  events.PointerDown(0, {340, 360});
  events.PointerDown(7, {940, 360});
  EXPECT_EQ(Take(), "Left.down Right.down");
  events.PointerMove(0, {341, 360});
  events.PointerMove(7, {941, 360});
  EXPECT_EQ(Take(), "Left.begin@341,360 Left.drag+1,0");
  events.PointerUp(7, {941, 360});
  EXPECT_EQ(Take(), "Right.up Right.click");
  events.PointerUp(0, {341, 360});
  EXPECT_EQ(Take(), "Left.up Left.click Left.end");
}

TEST_F(EventSystemTest, ClickByNameGoesThroughWhateverLiesOnTop) {
  engine::GameObject* scene = MakeCanvas("Scene", 0);
  engine::GameObject* face = MakeImage("OkButton", scene, {200, 80});
  face->GetComponent<RectTransform>()->AnchoredPosition = {100, -50};
  auto* button = face->AddComponent<Button>();
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });

  EXPECT_TRUE(events.Click(*app.FindObject("OkButton")));
  EXPECT_EQ(clicks, 1);

  engine::GameObject* popupLayer = MakeCanvas("Popups", 100);
  engine::GameObject* blocker = MakeImage("Blocker", popupLayer, {2000, 2000});
  blocker->GetComponent<Image>()->SetColor(Color::Clear());
  EXPECT_FALSE(events.Click(*face));
  EXPECT_EQ(clicks, 1);

  // A group that lets the pointer through takes the blocker out of the raycast.
  popupLayer->AddComponent<CanvasGroup>()->BlocksRaycasts = false;
  EXPECT_TRUE(events.Click(*face));
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, CanvasGroupsNestAlphaInteractionAndRaycasts) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  engine::GameObject* bar = MakeImage("Bar", canvas, {400, 100});
  auto* outer = bar->AddComponent<CanvasGroup>();
  outer->Alpha = 0.5f;
  engine::GameObject* inner = MakeImage("Inner", bar, {100, 100});
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  innerGroup->Alpha = 0.5f;
  auto* button = inner->AddComponent<Button>();

  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(*inner), 0.25f);
  EXPECT_TRUE(button->IsInteractable());
  outer->Interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_FALSE(button->Click());
  EXPECT_TRUE(button->Interactable);  // its own flag is untouched
  innerGroup->IgnoreParentGroups = true;
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(*inner), 0.5f);

  // Raycasts: a group that does not block hides its subtree, except below a group that ignores it.
  innerGroup->IgnoreParentGroups = false;
  outer->BlocksRaycasts = false;
  EXPECT_EQ(Raycaster::Raycast(app, {640, 360}), nullptr);
  innerGroup->IgnoreParentGroups = true;
  Graphic* hit = Raycaster::Raycast(app, {640, 360});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Name(), "Inner");
}

TEST_F(EventSystemTest, AHandlerThatDestroysItsObjectEndsNoOtherCall) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  engine::GameObject* face = MakeImage("Once", canvas, {100, 100});
  auto* trigger = face->AddComponent<EventTrigger>();
  int downs = 0;
  trigger->PointerDown.Add([&](PointerEventData&) {
    ++downs;
    engine::Destroy(face);
  });
  events.Tap({640, 360});
  app.Step(enginetest::kFrame);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(events.Tap({640, 360}), nullptr);
  EXPECT_EQ(downs, 1);
}

}  // namespace

namespace {

// Asks the event system, from its Update, whether a pointer went down this frame.
class PressProbe : public engine::Behaviour {
 public:
  std::vector<bool> Seen;

 protected:
  void Update() override { Seen.push_back(EventSystem::Of(GetApp()).PressedThisFrame()); }
};

TEST(PressedThisFrameTest, APressBetweenFramesCountsForTheNextFrameOnly) {
  engine::App app{enginetest::ManualConfig()};
  auto* probe = app.CreateObject("Probe")->AddComponent<PressProbe>();
  app.Step(enginetest::kFrame);
  EventSystem::Of(app).PointerDown(0, {10, 10});
  app.Step(enginetest::kFrame);
  app.Step(enginetest::kFrame);
  EXPECT_EQ(probe->Seen, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(EventSystem::Of(app).PressedThisFrame());  // outside a frame
}

TEST_F(EventSystemTest, PointerReportsAreToldAfterTheWidgetsWithWhatTookThePress) {
  engine::GameObject* canvas = MakeCanvas("Canvas", 0);
  engine::GameObject* panel = MakeImage("Panel", canvas, {100, 100});
  panel->AddComponent<Recorder>(log);
  auto phase = [](EventSystem::PointerPhase p) { return p == EventSystem::PointerPhase::Down ? "down" : p == EventSystem::PointerPhase::Move ? "move" : "up"; };
  events.OnPointer.Add([&](EventSystem::PointerPhase p, const PointerEventData& d) {
    log.push_back(std::string("told.") + phase(p) + "#" + std::to_string(d.PointerId) + "@" + (d.PointerPress ? d.PointerPress->Name() : "none"));
  });
  events.PointerDown(EventSystem::MouseRight, {640, 360});
  events.PointerUp(EventSystem::MouseRight, {640, 360});
  EXPECT_EQ(Take(), "Panel.down told.down#-2@Panel Panel.up Panel.click told.up#-2@Panel");
  events.PointerDown(EventSystem::MouseLeft, {10, 10});  // over nothing
  events.PointerMove(EventSystem::MouseLeft, {20, 10});
  events.PointerUp(EventSystem::MouseLeft, {20, 10});
  EXPECT_EQ(Take(), "told.down#-1@none told.move#-1@none told.up#-1@none");
}

TEST(KeyReportsTest, KeysAreHeldUntilTheyGoUpAndOnlyChangesAreTold) {
  engine::App app{enginetest::ManualConfig()};
  EventSystem& events = EventSystem::Of(app);
  std::vector<std::string> told;
  events.OnKey.Add([&](KeyCode key, bool down) { told.push_back(std::to_string(static_cast<int32_t>(key)) + (down ? "v" : "^")); });
  const std::string w = std::to_string(static_cast<int32_t>(KeyCode::W));

  events.KeyDown(KeyCode::W);
  events.KeyDown(KeyCode::W);  // a repeat changes nothing
  EXPECT_TRUE(events.IsKeyDown(KeyCode::W));
  EXPECT_FALSE(events.IsShiftDown());
  events.KeyDown(KeyCode::RightShift);
  EXPECT_TRUE(events.IsShiftDown());
  events.KeyUp(KeyCode::A);  // never went down
  // Keys outside the set are dropped, never read out of range.
  events.KeyDown(static_cast<KeyCode>(-5));
  events.KeyDown(static_cast<KeyCode>(KeyCodeCount));
  events.KeyDown(KeyCode::None);
  EXPECT_FALSE(events.IsKeyDown(static_cast<KeyCode>(1 << 20)));
  events.ReleaseAllKeys();
  EXPECT_FALSE(events.IsKeyDown(KeyCode::W));
  const std::string shift = std::to_string(static_cast<int32_t>(KeyCode::RightShift));
  EXPECT_EQ(told, (std::vector<std::string>{w + "v", shift + "v", w + "^", shift + "^"}));
}

}  // namespace
