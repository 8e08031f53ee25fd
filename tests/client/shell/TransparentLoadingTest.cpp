#include "client/shell/TransparentLoading.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ShellTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Raycaster.h"

using namespace Krothals;
using engine::Routine;
using engine::WaitNextFrame;
using shelltest::Journal;
using Handler = TransparentLoading::Handler;

namespace {

// Journals "freed" when the routine's frame goes, however it ends.
struct Freed {
  Journal& J;
  ~Freed() { J.Add("freed"); }
};

// Waits frame by frame itself: no nested routine.
Routine TextThenFrames(std::string text, int frames) {
  co_yield text;
  for (int i = 0; i < frames; ++i) co_await WaitNextFrame();
}

class TransparentLoadingTest : public shelltest::ShellTest {
 protected:
  TransparentLoading& overlay = *TransparentLoading::Instance();
  enginetest::Host* host = app.CreateObject("Caller")->AddComponent<enginetest::Host>();

  bool Shown() const { return overlay.GetGameObject().ActiveSelf(); }
  bool Blocking() const { return overlay.Blocker()->GetGameObject().ActiveSelf(); }
  const std::string& Status() const { return overlay.StatusText()->Value; }
  // Whether a touch in the middle of the screen lands on the overlay's blocker.
  bool InputBlocked() {
    ui::Graphic* hit = ui::Raycaster::Raycast(app, {640, 360});
    return hit && hit->Name() == "Blocker";
  }
  void ExpectIdle() {
    EXPECT_EQ(overlay.RunningLoadings(), 0);
    EXPECT_EQ(overlay.BlockInputs(), 0);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(Blocking());
    EXPECT_FALSE(InputBlocked());
    EXPECT_EQ(Status(), "");
  }
};

TEST_F(TransparentLoadingTest, IdleUntilARoutineRunsAndHiddenOnlyWhenTheLastEnds) {
  ExpectIdle();
  TransparentLoading::Process(false, TextThenFrames("first", 2));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Status(), "first");
  Frames();
  TransparentLoading::Process(false, TextThenFrames("second", 2));
  EXPECT_EQ(overlay.RunningLoadings(), 2);
  EXPECT_EQ(Status(), "second");
  Frames();  // the first ends
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Status(), "second");
  EXPECT_FALSE(InputBlocked());
  Frames();
  ExpectIdle();
}

Routine Connect(Journal& j) {
  co_yield "Connecting...";
  for (int i = 0; i < 10; ++i) co_await WaitNextFrame();
  co_yield "Joining...";
  j.Add("joining");
  co_await WaitNextFrame();
}

TEST_F(TransparentLoadingTest, AYieldedTextStaysUntilTheNextReplacesItInTheSameFrame) {
  TransparentLoading::Process(false, Connect(journal));
  for (int frame = 1; frame < 10; ++frame) {
    Frames();
    EXPECT_EQ(Status(), "Connecting...") << frame;
  }
  EXPECT_EQ(Frame(), "joining");
  EXPECT_EQ(Status(), "Joining...");
  Frames();
  ExpectIdle();
}

Routine Outer(Journal& j, TransparentLoading& overlay, bool showsText) {
  if (showsText) co_yield "A";
  co_await TextThenFrames("B", 1);
  j.Add(overlay.StatusText()->Value);
  co_await WaitNextFrame();
}

TEST_F(TransparentLoadingTest, AfterANestedRoutineTheOuterTextComesBackIfItShowedOne) {
  for (const bool showsText : {true, false}) {
    SCOPED_TRACE(showsText ? "outer shows A" : "outer shows nothing");
    TransparentLoading::Process(false, Outer(journal, overlay, showsText));
    EXPECT_EQ(Status(), "B");
    EXPECT_EQ(overlay.RunningLoadings(), 2);  // nested routines count too
    EXPECT_EQ(Frame(), showsText ? "A" : "B");
    EXPECT_EQ(overlay.RunningLoadings(), 1);
    Frames();
    ExpectIdle();
  }
}

Routine UntilSet(const bool& done) {
  while (!done) co_await WaitNextFrame();
}

TEST_F(TransparentLoadingTest, TheBlockerShowsWithTheBlockingRoutineAlone) {
  bool plainDone = false;
  bool blockingDone = false;
  TransparentLoading::Process(false, UntilSet(plainDone));
  EXPECT_FALSE(Blocking());
  TransparentLoading::Process(true, UntilSet(blockingDone));
  EXPECT_TRUE(Blocking());
  EXPECT_TRUE(InputBlocked());
  blockingDone = true;
  Frames();
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(Blocking());
  EXPECT_FALSE(InputBlocked());
  plainDone = true;
  Frames();
  ExpectIdle();
}

Routine OnlyTexts(Journal& j, TransparentLoading& overlay) {
  co_yield "one";
  co_yield "two";
  j.Add(overlay.GetGameObject().ActiveSelf() ? "shown with " + overlay.StatusText()->Value : "hidden");
}

TEST_F(TransparentLoadingTest, ARoutineOfTextsAloneRunsWhollyInsideProcess) {
  auto handler = TransparentLoading::Process(true, OnlyTexts(journal, overlay));
  EXPECT_EQ(journal.Take(), "shown with two");
  ExpectIdle();
  handler->Cancel();  // after the end: no effect
  Frames();
  ExpectIdle();
}

// The script the cancel cases run; `cancelAt` names where the routine cancels its own handler.
struct Script {
  Journal& J;
  std::string CancelAt;
  std::shared_ptr<Handler> Handle;
  void CancelIf(const char* point) {
    if (CancelAt == point) Handle->Cancel();
  }
};

Routine ScriptNested(Script& s) {
  s.J.Add("n1");
  co_await WaitNextFrame();
  s.J.Add("n2");
  s.CancelIf("nested end");
}

Routine Scripted(Script& s) {
  Freed freed{s.J};
  s.J.Add("a");
  co_await WaitNextFrame();
  s.J.Add("b");
  s.CancelIf("text");
  co_yield "Loading";
  s.J.Add("c");
  co_await ScriptNested(s);
  s.J.Add("d");
  co_await WaitNextFrame();
  s.J.Add("end");
}

TEST_F(TransparentLoadingTest, ACancelledRoutineIsAbandonedAfterTheStepThatSawTheCancel) {
  struct Case {
    const char* CancelAt;  // inside the routine, or "frame N": from outside, before frame N
    const char* Frame1;
    const char* Frame2;
    const char* Frame3;
  };
  const Case cases[] = {
      {"", "b c n1", "n2 d", "end freed"},
      {"frame 1", "freed", "", ""},
      {"text", "b freed", "", ""},
      {"frame 2", "b c n1", "freed", ""},  // while the nested routine waits
      {"nested end", "b c n1", "n2 freed", ""},
      {"frame 3", "b c n1", "n2 d", "freed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CancelAt);
    Script script{journal, c.CancelAt, nullptr};
    script.Handle = TransparentLoading::Process(true, Scripted(script));
    EXPECT_EQ(journal.Take(), "a");
    const char* expected[] = {c.Frame1, c.Frame2, c.Frame3};
    for (int frame = 1; frame <= 3; ++frame) {
      if (script.CancelAt == "frame " + std::to_string(frame)) script.Handle->Cancel();
      EXPECT_EQ(Frame(), expected[frame - 1]) << "frame " << frame;
    }
    EXPECT_TRUE(script.Handle->IsCanceled == !script.CancelAt.empty());
    ExpectIdle();
  }
}

struct Countdown : engine::WaitObject {
  int Left;
  explicit Countdown(int left) : Left(left) {}
  bool KeepWaiting() override { return Left-- > 0; }
};

Routine WaitsOnARequest(Journal& j, std::shared_ptr<Countdown> request) {
  Freed freed{j};
  co_yield "Requesting...";
  co_await request;
  j.Add("answered");
}

TEST_F(TransparentLoadingTest, AWaitObjectRunsNestedSoACancelIsSeenWhileItWaits) {
  auto request = std::make_shared<Countdown>(5);
  auto handler = TransparentLoading::Process(false, WaitsOnARequest(journal, request));
  EXPECT_EQ(overlay.RunningLoadings(), 2);
  TransparentLoading::Process(false, TextThenFrames("Other", 1));
  Frames();  // the other routine ends; the request's level shows its text again when it ends
  EXPECT_EQ(Status(), "Other");
  handler->Cancel();
  EXPECT_EQ(Frame(), "freed");
  EXPECT_GT(request->Left, 0);  // abandoned before the request was answered
  ExpectIdle();

  request = std::make_shared<Countdown>(2);
  TransparentLoading::Process(false, WaitsOnARequest(journal, request));
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "answered freed");
  ExpectIdle();
}

Routine Throws(Journal& j, std::string where) {
  Freed freed{j};
  if (where == "first step") throw std::runtime_error("boom");
  co_yield "Working...";
  co_await WaitNextFrame();
  if (where == "later step") throw std::runtime_error("boom");
  if (where == "nested") {
    co_await [](std::string text) -> Routine {
      co_yield text;
      co_await WaitNextFrame();
      throw std::runtime_error("boom");
    }("inner");
  }
  if (where == "condition") {
    co_await engine::WaitUntil([]() -> bool { throw std::runtime_error("boom"); });
  }
  j.Add("not reached");
}

TEST_F(TransparentLoadingTest, AThrowingRoutineIsLoggedAndStillTakesBackItsCountsAndTheBlocker) {
  for (const char* where : {"first step", "later step", "nested", "condition"}) {
    SCOPED_TRACE(where);
    engine::LogCapture log;
    bool plainDone = false;
    TransparentLoading::Process(false, UntilSet(plainDone));  // another routine keeps running
    EXPECT_NO_THROW(TransparentLoading::Process(true, Throws(journal, where)));
    Frames(3);
    EXPECT_EQ(journal.Take(), "freed");
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"A routine under the loading overlay failed: boom"});
    EXPECT_EQ(overlay.RunningLoadings(), 1);  // the plain routine alone
    EXPECT_FALSE(Blocking());
    EXPECT_FALSE(InputBlocked());
    plainDone = true;
    Frames();
    ExpectIdle();
  }
}

Routine AwaitsUnderOverlay(Journal& j, TransparentLoading& overlay, Routine inner) {
  co_await TransparentLoading::ProcessAsync(true, std::move(inner));
  j.Add(overlay.GetGameObject().ActiveSelf() ? "resumed, shown" : "resumed, hidden");
}

TEST_F(TransparentLoadingTest, ProcessAsyncWaitsForItsRoutineUnderTheOverlay) {
  host->StartRoutine(AwaitsUnderOverlay(journal, overlay, TextThenFrames("Saving...", 2)));
  EXPECT_EQ(Status(), "Saving...");
  EXPECT_TRUE(InputBlocked());
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "resumed, hidden");  // in the frame the routine ended
  ExpectIdle();

  // A failing routine ends the wait too.
  engine::LogCapture log;
  host->StartRoutine(AwaitsUnderOverlay(journal, overlay, Throws(journal, "later step")));
  EXPECT_EQ(Frame(), "freed resumed, hidden");
  ExpectIdle();
}

TEST_F(TransparentLoadingTest, AnOperationIsWaitedForWithItsText) {
  Routine awaitsLoad = [](engine::App& a, Journal& j) -> Routine {
    co_await TransparentLoading::ProcessAsync(false, a.Scenes().LoadSceneAsync("Lobby", engine::LoadSceneMode::Additive),
                                              "Loading Lobby...");
    j.Add("lobby loaded");
  }(app, journal);
  host->StartRoutine(std::move(awaitsLoad));
  EXPECT_EQ(Status(), "Loading Lobby...");
  EXPECT_EQ(overlay.RunningLoadings(), 1);  // an engine operation is not a nested level
  EXPECT_EQ(Frame(), "");                   // loaded at the end of this frame
  EXPECT_EQ(Frame(), "lobby loaded");
  ExpectIdle();

  auto handler = TransparentLoading::Process(false, app.Scenes().LoadSceneAsync("Title", engine::LoadSceneMode::Additive));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Status(), "");
  Frames(2);
  ExpectIdle();
}

Routine DisablesTheRoot(Journal& j) {
  Freed freed{j};
  // Deactivating the root stops the overlay's routines; this one runs on to its next wait.
  SuperObject::Instance()->GetGameObject().SetActive(false);
  j.Add("ran on");
  co_await WaitNextFrame();
  j.Add("resumed");
}

Routine Waits(Journal& j, int frames) {
  Freed freed{j};
  co_yield "Waiting";
  for (int i = 0; i < frames; ++i) co_await WaitNextFrame();
  j.Add("resumed");
}

TEST_F(TransparentLoadingTest, RoutinesStoppedWithTheOverlayAreFreedAndNeverResumed) {
  engine::Ref<TransparentLoading> first = &overlay;
  TransparentLoading::Process(true, Waits(journal, 3));
  EXPECT_EQ(Frame(), "");
  engine::Destroy(&SuperObject::Instance()->GetGameObject());
  EXPECT_EQ(Frame(), "freed");  // stopped at the end of the frame, without its "resumed"
  Frames();
  EXPECT_EQ(journal.Take(), "");

  // A fresh overlay under the fresh root; a routine that stops its own host runs on to its wait.
  EXPECT_FALSE(first);
  TransparentLoading* second = TransparentLoading::Instance();
  auto handler = TransparentLoading::Process(true, DisablesTheRoot(journal));
  EXPECT_EQ(journal.Take(), "ran on freed");
  EXPECT_EQ(second->RunningLoadings(), 0);
  EXPECT_EQ(second->BlockInputs(), 0);
  EXPECT_FALSE(second->Blocker()->GetGameObject().ActiveSelf());
  Frames(2);
  EXPECT_EQ(journal.Take(), "");
}

TEST_F(TransparentLoadingTest, TheSpinnerTurnsOnceASecondOfScaledTime) {
  bool done = false;
  TransparentLoading::Process(false, UntilSet(done));
  engine::GameObject& spinner = overlay.Rotater()->GetGameObject();
  Frames();  // Start; the first Update turns it a quarter
  EXPECT_NEAR(spinner.LocalEulerAngles().Z, 90, 0.01);
  app.Time().SetTimeScale(0);
  Frames(2);
  EXPECT_NEAR(spinner.LocalEulerAngles().Z, 90, 0.01);
  app.Time().SetTimeScale(1);
  Frames();
  EXPECT_NEAR(spinner.LocalEulerAngles().Z, 180, 0.01);
  done = true;
  Frames();
  ExpectIdle();
}

}  // namespace

Routine YieldsTheHandler(Journal& j, std::string name, std::shared_ptr<Handler> handler) {
  j.Add(name + " before");
  co_yield handler;
  j.Add(name + " after");
  co_yield handler;
  j.Add(name + " again");
}

TEST_F(TransparentLoadingTest, AYieldedHandlerWaitsOneFrame) {
  auto handler = TransparentLoading::Process(false, TextThenFrames("busy", 10));
  // Started on a behaviour: each yield of it is one frame.
  host->StartRoutine(YieldsTheHandler(journal, "a", handler));
  EXPECT_EQ(journal.Take(), "a before");
  EXPECT_EQ(Frame(), "a after");
  EXPECT_EQ(Frame(), "a again");
  EXPECT_EQ(Frame(), "");
  // Under the overlay, where a wait object runs nested: one frame too.
  TransparentLoading::Process(false, YieldsTheHandler(journal, "c", handler));
  EXPECT_EQ(journal.Take(), "c before");
  EXPECT_EQ(Frame(), "c after");
  EXPECT_EQ(Frame(), "c again");
  // Yielding it neither cancels nor waits for the routine it stands for.
  EXPECT_FALSE(handler->IsCanceled);
  EXPECT_EQ(overlay.RunningLoadings(), 1);
}
