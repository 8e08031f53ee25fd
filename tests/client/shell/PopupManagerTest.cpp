/*
 * Drives the popup stack by showing, closing, clicking and awaiting popups, with a journal
 * recording the order of events. Each shown popup sits inside a blocker under the manager's
 * object; closing it removes its entry and gives it back to the pool, or destroys it when it was
 * shown unpooled. Pooled objects return on the next show, so several tests check that callbacks,
 * texts and waits belong to one use and not to the object. A new box binds its buttons when it
 * starts, so a frame is stepped before they are clicked.
 */
#include "client/shell/PopupManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ShellTestSupport.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/UIPopupController.h"
#include "client/shell/WorkingAlert.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Krothals;
using engine::Routine;
using shelltest::Journal;

namespace {

// A popup that journals its calls and whether it was still active when it was told of closing.
class TestPopup final : public PopupBase {
 public:
  static constexpr PathAttribute<TestPopup> TemplatePath{"Prefabs/UI/Popup/TestPopup"};
  // Static because the copies are built from a template and have no other link to the test; the
  // fixture sets it before a popup can open.
  inline static Journal* J = nullptr;
  void OnOpen() override { J->Add(GetGameObject().Name() + ":open"); }
  // The tests below expect inactive for a pooled popup and active for an unpooled one.
  void OnClose() override {
    // The blocker is still listed under the manager when OnClose runs.
    J->Add(std::string("close:") + (GetGameObject().ActiveInHierarchy() ? "active" : "inactive"));
  }
  static void BuildTemplate(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>()->SizeDelta = {200, 200};
    root.AddComponent<TestPopup>();
  }
};

// A popup whose OnClose closes it again, as a careless subclass might.
class SelfClosingPopup final : public PopupBase {
 public:
  static constexpr PathAttribute<SelfClosingPopup> TemplatePath{"Prefabs/UI/Popup/SelfClosingPopup"};
  int Closes = 0;
  // Close looks for the popup's entry, so this inner call ends at once only if the entry was
  // removed before OnClose ran; otherwise the two would call each other without end.
  void OnClose() override {
    ++Closes;
    Close();
  }
  static void BuildTemplate(engine::GameObject& root) {
    root.AddComponent<ui::RectTransform>()->SizeDelta = {200, 200};
    root.AddComponent<SelfClosingPopup>();
  }
};

class PopupManagerTest : public shelltest::ShellTest {
 protected:
  PopupManagerTest() {
    TestPopup::J = &journal;
    app.Resources().AddTemplate(TestPopup::TemplatePath.Path, TestPopup::BuildTemplate);
    // The two sprites are separate objects, so comparing pointers later tells a highlighted button
    // from a normal one.
    app.Resources().Add(CommonPopup::kNormalButtonSpritePath, std::make_shared<engine::Sprite>(300, 96));
    app.Resources().Add(CommonPopup::kHighlightButtonSpritePath, std::make_shared<engine::Sprite>(300, 96));
    // The brackets show which texts went through the lookup: a default label reads <ButtonOK>, a
    // label given by the caller stays as it is.
    CommonPopup::TextLookup = [](std::string_view key) { return "<" + std::string(key) + ">"; };
  }
  // The lookup is static and would otherwise carry over into the next test.
  ~PopupManagerTest() override { CommonPopup::TextLookup = nullptr; }

  PopupManager& manager = *PopupManager::Instance();
  ui::EventSystem& events = ui::EventSystem::Of(app);

  // Reads the text's own flag, so the answer does not depend on whether the box or its parents are
  // active.
  static bool Shown(const engine::Ref<ui::Text>& text) { return text->GetGameObject().ActiveSelf(); }
  static float LocalX(const engine::Ref<ui::Button>& button) {
    return button->GetGameObject().GetComponent<ui::RectTransform>()->LocalPosition().X;
  }
  engine::GameObject& ManagerObject() { return manager.GetGameObject(); }
};

TEST_F(PopupManagerTest, StacksPopupsInBlockersAndClosesInAnyOrder) {
  TestPopup* first = manager.ShowPopup<TestPopup>();
  TestPopup* second = manager.ShowPopup<TestPopup>();
  ASSERT_TRUE(first && second);
  ASSERT_NE(first, second);
  second->UseBackgroundDim = false;  // read when shown: the second blocker stays dimmed
  EXPECT_EQ(journal.Take(), "TestPopup(Clone):open TestPopup(Clone):open");

  const auto popups = manager.ActivePopups();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0].Popup.Get(), first);
  EXPECT_EQ(popups[1].Popup.Get(), second);
  for (const auto& entry : popups) {
    EXPECT_EQ(entry.Popup->GetGameObject().Parent(), &entry.Blocker->GetGameObject());
    EXPECT_EQ(entry.Blocker->GetGameObject().Parent(), &ManagerObject());
    EXPECT_EQ(entry.Blocker->Image->GetColor(), PopupBlocker::DimmedColor);
  }
  PopupBlocker* secondBlocker = popups[1].Blocker.Get();
  EXPECT_GT(secondBlocker->GetGameObject().SiblingIndex(), popups[0].Blocker->GetGameObject().SiblingIndex());

  // Set by hand so that the check after Close proves that closing clears it.
  first->IsOpen = true;
  first->Close();
  EXPECT_EQ(journal.Take(), "close:inactive");
  EXPECT_FALSE(first->IsOpen);
  EXPECT_FALSE(first->GetGameObject().ActiveInHierarchy());  // back in the pool
  ASSERT_EQ(manager.ActivePopupCount(), 1);
  EXPECT_EQ(manager.ActivePopups()[0].Popup.Get(), second);
  // With the first popup gone, the second one's blocker must be the last child, and so the
  // topmost.
  EXPECT_EQ(&ManagerObject().Child(ManagerObject().ChildCount() - 1)->GetComponent<PopupBlocker>()->GetGameObject(),
            &secondBlocker->GetGameObject());
  EXPECT_EQ(secondBlocker->Image->GetColor(), PopupBlocker::DimmedColor);

  // A second close finds no entry: no OnClose, nothing given back twice.
  first->Close();
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(manager.ActivePopupCount(), 1);

  // The pool hands the closed popup and its blocker to the next one.
  TestPopup* third = manager.ShowPopup<TestPopup>();
  EXPECT_EQ(third, first);
  // The reused blocker has to be moved to the end again, or the new popup would lie under the
  // second one.
  EXPECT_EQ(manager.ActivePopups()[1].Blocker->GetGameObject().SiblingIndex(), ManagerObject().ChildCount() - 1);
}

TEST_F(PopupManagerTest, ACloseFromInsideOnCloseEndsAtOnce) {
  app.Resources().AddTemplate(SelfClosingPopup::TemplatePath.Path, SelfClosingPopup::BuildTemplate);
  auto* popup = manager.ShowPopup<SelfClosingPopup>();
  ASSERT_TRUE(popup);
  popup->Close();
  EXPECT_EQ(popup->Closes, 1);
  EXPECT_EQ(manager.ActivePopupCount(), 0);
  EXPECT_FALSE(popup->IsOpen);
}

TEST_F(PopupManagerTest, TransparentBlockerStillCatchesTouches) {
  int clicks = 0;
  sceneContent = [&](const std::string&) {
    engine::GameObject* canvas = app.CreateObject("SceneCanvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::RectTransform>()->Stretch();
    engine::GameObject* object = app.CreateObject("SceneButton", canvas);
    auto* rect = object->AddComponent<ui::RectTransform>();
    rect->AnchoredPosition = {-500, 300};  // outside the popup itself
    object->AddComponent<ui::Image>();
    object->AddComponent<ui::Button>()->OnClick.Add([&clicks] { ++clicks; });
  };
  app.Scenes().LoadScene("Title");
  engine::GameObject* button = app.FindObject("SceneCanvas/SceneButton");
  ASSERT_TRUE(button);
  // Shows that the button can be reached before anything covers it; without this the refused
  // clicks below would prove nothing.
  ASSERT_TRUE(events.Click(*button));
  EXPECT_EQ(clicks, 1);

  for (const bool dim : {true, false}) {
    SCOPED_TRACE(dim);
    // The dim flag is read while showing, so it cannot be set in time on a first show. This round
    // only gets hold of the pooled popup, sets the flag and closes it; the next show returns the
    // same object with the flag kept.
    auto* popup = manager.ShowPopup<TestPopup>();
    popup->UseBackgroundDim = dim;
    popup->Close();
    popup = manager.ShowPopup<TestPopup>();
    PopupBlocker* blocker = manager.ActivePopups().back().Blocker.Get();
    EXPECT_EQ(blocker->Image->GetColor(), dim ? PopupBlocker::DimmedColor : PopupBlocker::TransparentColor);
    // The popup is 200 wide and the button sits at x -500, so it can only be the blocker that
    // stops the click, whatever its colour.
    EXPECT_FALSE(events.Click(*button));
    EXPECT_EQ(clicks, 1);
    popup->Close();
    EXPECT_TRUE(events.Click(*button));
    EXPECT_EQ(clicks, 2);
    // Back to the count before the loop, since the second pass expects the same 1 and then 2.
    clicks = 1;
  }
}

TEST_F(PopupManagerTest, UnpooledPopupIsDestroyedOnClose) {
  TestPopup* popup = manager.ShowPopup<TestPopup>(false);
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->GetGameObject().GetComponent<InstanceManager::ManagedInstance>());
  // The reference is taken before closing because the raw pointer must not be used once the object
  // is destroyed.
  engine::Ref<TestPopup> ref = popup;
  popup->Close();
  EXPECT_EQ(journal.Take(), "TestPopup(Clone):open close:active");
  EXPECT_EQ(manager.ActivePopupCount(), 0);
  // Destruction is complete only after a frame; until then the popup still exists.
  Frames(1);
  EXPECT_FALSE(ref);
}

// An absent text and an empty one are different inputs: without a confirm text the default label
// appears, with an empty one the label is empty. An empty title hides the title just like an
// absent one.
struct BoxCase {
  const char* Name;
  std::optional<std::string> Title, Caption, ConfirmText;
  bool ConfirmCallback;
  std::optional<std::string> CancelText;
  bool CancelCallback;
  bool Highlight;
  // Expected.
  bool TitleShown, CaptionShown, TwoButtons;
  std::string Confirm, Cancel;
};

TEST_F(PopupManagerTest, CommonBoxFormsAndButtonLayouts) {
  // Either a cancel text or a cancel callback is enough for a second button, and the missing label
  // falls back to the default. An empty cancel text without a callback counts as none and leaves
  // one button.
  const BoxCase cases[] = {
      {"caption only", {}, "Text", {}, false, {}, false, true, false, true, false, "<ButtonOK>", ""},
      {"empty title", "", "Text", {}, false, {}, false, true, false, true, false, "<ButtonOK>", ""},
      {"cancel callback only", "T", {}, {}, false, {}, true, true, true, false, true, "<ButtonOK>", "<ButtonCancel>"},
      {"cancel text only", "T", "C", "Yes", true, "No", false, false, true, true, true, "Yes", "No"},
      {"empty cancel text", {}, "C", {}, false, "", false, true, false, true, false, "<ButtonOK>", ""},
      {"empty confirm text", {}, "C", "", false, {}, false, true, false, true, false, "", ""},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CommonPopup* box = manager.ShowCommonPopup(c.Title, c.Caption, c.ConfirmText,
                                               c.ConfirmCallback ? std::function<void()>([] {}) : nullptr,
                                               c.CancelText, c.CancelCallback ? std::function<void()>([] {}) : nullptr,
                                               c.Highlight);
    ASSERT_TRUE(box);
    EXPECT_EQ(Shown(box->TitleText), c.TitleShown);
    // The guard also protects the dereference below, since a hidden title may have no value at
    // all.
    if (c.TitleShown) {
      EXPECT_EQ(box->TitleText->Value, *c.Title);
    }
    EXPECT_EQ(Shown(box->CaptionText), c.CaptionShown);
    if (c.CaptionShown) {
      EXPECT_EQ(box->CaptionText->Value, *c.Caption);
    }
    EXPECT_EQ(box->ConfirmText->Value, c.Confirm);
    EXPECT_EQ(box->CancelButton->GetGameObject().ActiveSelf(), c.TwoButtons);
    // The box is reused, so the position must be set on every show: the case with Yes and No
    // leaves the confirm button at 195, and the following one expects it back at 0.
    EXPECT_FLOAT_EQ(LocalX(box->ConfirmButton), c.TwoButtons ? 195.f : 0.f);
    if (c.TwoButtons) {
      EXPECT_EQ(box->CancelText->Value, c.Cancel);
      EXPECT_FLOAT_EQ(LocalX(box->CancelButton), -195.f);
    }
    EXPECT_EQ(box->ConfirmButtonImage->Sprite, c.Highlight ? box->HighlightButtonSprite : box->NormalButtonSprite);
    // Without this the next case would get a second box, and leftovers from the previous use would
    // go unnoticed.
    box->Close();
  }
  // Every case used the one pooled box again.
  EXPECT_EQ(manager.ActivePopupCount(), 0);
}

TEST_F(PopupManagerTest, ButtonCallbacksRunAfterTheBoxHasClosedAndMayReopenIt) {
  CommonPopup* box = nullptr;
  CommonPopup* reopened = nullptr;
  // The callback reads box through a reference, which is fine because it runs on the click, after
  // the assignment has been made.
  box = manager.ShowCommonPopup({}, "Quit?", {}, [&] { journal.Add("confirm"); }, {}, [&] {
    journal.Add(manager.ActivePopupCount() == 0 && !box->GetGameObject().ActiveInHierarchy() ? "cancel:closed"
                                                                                            : "cancel:open");
    reopened = manager.ShowCommonPopup({}, "Next");
  });
  Frames(1);  // the box starts and binds its buttons
  ASSERT_TRUE(events.Click(box->CancelButton->GetGameObject()));
  EXPECT_EQ(journal.Take(), "cancel:closed");
  ASSERT_EQ(reopened, box);  // the same pooled object, now a one-button box
  EXPECT_FALSE(box->CancelButton->GetGameObject().ActiveSelf());
  // The reopened box must survive the end of the click; closing after the callback instead of
  // before it would leave 0 here.
  EXPECT_EQ(manager.ActivePopupCount(), 1);

  // The old confirm callback went with the old use; the new one has none.
  ASSERT_TRUE(events.Click(box->ConfirmButton->GetGameObject()));
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(manager.ActivePopupCount(), 0);

  // Shown again with two buttons, the cancel button is back.
  manager.ShowCommonPopup({}, "Again", "OK", {}, "Back");
  EXPECT_TRUE(box->CancelButton->GetGameObject().ActiveSelf());
}

// Pointers are passed by value so that they live in the coroutine's own frame while it is
// suspended. The first wait must follow the entry it opened and not the box object, because the
// callback puts that same object on show again.
Routine AskTwice(PopupManager* manager, Journal* j) {
  j->Add("ask");
  co_await manager->ShowCommonPopupAsync({}, "First", {}, [manager, j] {
    j->Add("callback");
    // Reopens the same pooled box: the waiting routine must still see its own box closed.
    manager->ShowCommonPopup({}, "Second");
  });
  j->Add("resumed");
  co_await manager->ShowPopupAsync<TestPopup>();
  j->Add("popup closed");
}

TEST_F(PopupManagerTest, AsyncFormsResumeTheFrameAfterTheirOwnEntryLeft) {
  auto* host = app.CreateObject("Caller")->AddComponent<enginetest::Host>();
  host->StartRoutine(AskTwice(&manager, &journal));
  // The routine runs up to its first wait inside StartRoutine, before any frame is stepped.
  EXPECT_EQ(journal.Take(), "ask");
  Frames(1);
  CommonPopup* box = static_cast<CommonPopup*>(manager.ActivePopups()[0].Popup.Get());
  EXPECT_EQ(Frame(), "");  // waits while the box is open
  ASSERT_TRUE(events.Click(box->ConfirmButton->GetGameObject()));
  // The click runs the callback but does not resume the routine; that happens in the next frame.
  EXPECT_EQ(journal.Take(), "callback");
  ASSERT_EQ(manager.ActivePopupCount(), 1);
  // The same object under a new entry, which is the state that would keep a wait on the object
  // going.
  EXPECT_EQ(manager.ActivePopups()[0].Popup.Get(), box);
  // One frame ends the first wait and carries the routine on into opening the next popup.
  EXPECT_EQ(Frame(), "resumed TestPopup(Clone):open");
  EXPECT_EQ(manager.ActivePopupCount(), 2);

  // Entries stay in the order of showing, so index 1 is the test popup above the second box.
  manager.ActivePopups()[1].Popup->Close();
  EXPECT_EQ(journal.Take(), "close:inactive");
  EXPECT_EQ(Frame(), "popup closed");
}

TEST_F(PopupManagerTest, WaitingRoutineEndsWhenTheManagerGoes) {
  auto* host = app.CreateObject("Caller")->AddComponent<enginetest::Host>();
  // The pointers come in as parameters and not as captures: the lambda is a temporary that is gone
  // after this statement, while the coroutine lives on.
  host->StartRoutine([](PopupManager* m, Journal* j) -> Routine {
    co_await m->ShowCommonPopupAsync({}, "Open");
    j->Add("ended");
  }(&manager, &journal));
  Frames(1);
  // The manager goes down with this object, but the routine runs on Caller and survives. Its wait
  // has to end although nobody closed the popup.
  engine::Destroy(&SuperObject::Instance()->GetGameObject());
  Frames(1);
  EXPECT_EQ(Frame(), "ended");
}

TEST_F(PopupManagerTest, WorkingAlertShowsTheFixedNotice) {
  engine::GameObject* canvas = app.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::RectTransform>()->Stretch();
  engine::GameObject* object = app.CreateObject("Soon", canvas);
  object->AddComponent<ui::RectTransform>();
  object->AddComponent<ui::Image>();
  object->AddComponent<WorkingAlert>()->Button = object->AddComponent<ui::Button>();
  Frames(1);
  ASSERT_TRUE(events.Click(*object));
  ASSERT_EQ(manager.ActivePopupCount(), 1);
  auto* box = static_cast<CommonPopup*>(manager.ActivePopups()[0].Popup.Get());
  // The notice is fixed text and appears without brackets, while the confirm label below comes
  // from the lookup.
  EXPECT_EQ(box->TitleText->Value, "구현 예정");
  EXPECT_EQ(box->CaptionText->Value, "개발 준비 중인 기능입니다.");
  EXPECT_FALSE(box->CancelButton->GetGameObject().ActiveSelf());
  EXPECT_EQ(box->ConfirmText->Value, "<ButtonOK>");
  EXPECT_EQ(box->ConfirmButtonImage->Sprite, box->HighlightButtonSprite);
}

TEST_F(PopupManagerTest, UIPopupControllerCloseAllEmptiesEveryLayer) {
  engine::GameObject* root = app.CreateObject("Popups");
  auto* controller = root->AddComponent<UIPopupController>();
  // The layers get 0, 1 and 2 popups, so the empty layer is covered as well.
  for (int layer = 0; layer < 3; ++layer) {
    engine::GameObject* depth = app.CreateObject("Depth" + std::to_string(layer), root);
    controller->PopupDepth.push_back(depth);
    for (int i = 0; i < layer; ++i) {
      engine::GameObject* child = app.CreateObject("P" + std::to_string(layer) + std::to_string(i), depth);
      // The position encodes layer and index: P21 stands at (2, 1, 0), which is checked after the
      // move.
      child->SetPosition({float(layer), float(i), 0});
    }
  }
  controller->CloseAll();
  for (const auto& depth : controller->PopupDepth) EXPECT_EQ(depth->ChildCount(), 0);
  ASSERT_EQ(root->ChildCount(), 6);  // three layers and three moved popups
  // The moved popups follow the three layers, so they take the indices 3 to 5, and each must have
  // been switched off.
  for (int i = 3; i < 6; ++i) EXPECT_FALSE(root->Child(i)->ActiveSelf());
  // Changing the parent must not reset where the popup stands.
  EXPECT_EQ(root->Find("P21")->Position().Y, 1.f);
  controller->CloseAll();  // empty layers: nothing happens
  EXPECT_EQ(root->ChildCount(), 6);
}

}  // namespace
