#include "platform/engine/Routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

using namespace engine;
using enginetest::Host;
using enginetest::Journal;
using enginetest::kFrame;

namespace {

// Runs `fn` when it goes out of scope: shows when a routine's frame is freed.
struct Guard {
  std::function<void()> Fn;
  ~Guard() { Fn(); }
};

class RoutineTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the App, whose end still frees routines
  App app{enginetest::ManualConfig()};
  GameObject* object = app.CreateObject("Host");
  Host* host = object->AddComponent<Host>();

  // Steps one frame and returns what was journaled in it.
  std::string Frame() {
    app.Step(kFrame);
    return journal.Take();
  }
};

Routine Ticker(Journal& j, std::string tag, int frames) {
  for (int i = 0; i < frames; ++i) {
    j.Add(tag + std::to_string(i));
    co_await WaitNextFrame();
  }
  j.Add(tag + "end");
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitThenOnceAFrameInStartOrder) {
  host->StartRoutine(Ticker(journal, "a", 2));
  EXPECT_EQ(journal.Take(), "a0");
  host->StartRoutine(Ticker(journal, "b", 2));
  host->StartRoutine(Ticker(journal, "c", 1));
  EXPECT_EQ(journal.Take(), "b0 c0");
  EXPECT_EQ(Frame(), "a1 b1 cend");
  EXPECT_EQ(Frame(), "aend bend");
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(app.Routines().RunningCount(), 0);
}

// Journals where the routine phase falls among the per-frame calls.
class FramePhases : public Behaviour {
 public:
  explicit FramePhases(Journal& j) : journal(j) {}
  Journal& journal;

 protected:
  void Update() override { journal.Add("Update"); }
  void LateUpdate() override { journal.Add("LateUpdate"); }
};

TEST_F(RoutineTest, RoutinesResumeAfterUpdateAndBeforeTimedCallsAndLateUpdate) {
  object->AddComponent<FramePhases>(journal);
  host->StartRoutine(Ticker(journal, "r", 1));
  host->Invoke([this] { journal.Add("timed"); }, kFrame);
  journal.Take();
  EXPECT_EQ(Frame(), "Update rend timed LateUpdate");
}

Routine Waits(Journal& j, std::function<Yield()> wait) {
  j.Add("before");
  co_yield wait();
  j.Add("after");
}

struct CountdownWait : WaitObject {
  int Left;
  explicit CountdownWait(int left) : Left(left) {}
  bool KeepWaiting() override { return Left-- > 0; }
};

// Each wait and the frame (1-based) on which the routine resumes, with frames of 0.25 s and the
// time scale given.
struct WaitCase {
  const char* Name;
  std::function<Yield()> Wait;
  double TimeScale;
  int ResumeFrame;  // 0: at once, inside StartRoutine
};

TEST_F(RoutineTest, EachWaitResumesOnItsFrame) {
  int flag = 0;
  const WaitCase cases[] = {
      {"next frame", [] { return WaitNextFrame(); }, 1, 1},
      {"seconds", [] { return WaitSeconds(0.75); }, 1, 3},
      {"seconds at half speed", [] { return WaitSeconds(0.75); }, 0.5, 6},
      {"seconds zero", [] { return WaitSeconds(0); }, 1, 1},
      {"real seconds ignore the scale", [] { return WaitRealSeconds(0.5); }, 0, 2},
      {"condition already true", [] { return WaitUntil([] { return true; }); }, 1, 0},
      {"condition later", [&] { return WaitUntil([&] { return ++flag >= 3; }); }, 1, 2},
      {"while", [&] { return WaitWhile([&] { return ++flag < 3; }); }, 1, 2},
      {"poll object", [] { return std::make_shared<CountdownWait>(2); }, 1, 2},
      {"empty poll is a frame", [] { return std::shared_ptr<CountdownWait>(); }, 1, 1},
      {"status text is a frame", [] { return Yield("Loading..."); }, 1, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    flag = 0;
    app.Time().SetTimeScale(c.TimeScale);
    host->StartRoutine(Waits(journal, c.Wait));
    int frame = 0;
    if (journal.Take() != "before after") {
      for (frame = 1; frame <= 10; ++frame) {
        if (Frame() == "after") break;
      }
    }
    EXPECT_EQ(frame, c.ResumeFrame);
  }
}

TEST_F(RoutineTest, AsyncOperationResumesTheFrameAfterItIsDone) {
  app.Scenes().Register("Next", [](Scene&) {});
  auto body = [](App& a, Journal& j) -> Routine {
    auto op = a.Scenes().LoadSceneAsync("Next", LoadSceneMode::Additive);
    co_await op;
    j.Add(op->IsDone() ? "loaded" : "not yet");
  };
  host->StartRoutine(body(app, journal));
  EXPECT_EQ(Frame(), "");  // the load runs at the end of this frame
  EXPECT_EQ(Frame(), "loaded");
}

Routine Finisher(Journal& j, std::string tag, int frames) {
  for (int i = 0; i < frames; ++i) co_await WaitNextFrame();
  j.Add(tag + "done");
}

Routine Waiter(Journal& j, std::string tag, RoutineHandle other) {
  co_await other;
  j.Add(tag + "resumed");
  co_await WaitNextFrame();
  j.Add(tag + "next");
}

TEST_F(RoutineTest, WaitingOnAStartedRoutineResumesRightWhenItEnds) {
  // The waiter stands before the awaited routine in the resume order, then after it.
  RoutineHandle early = host->StartRoutine(Finisher(journal, "x", 2));
  RoutineHandle later;
  host->StartRoutine([](Journal& j, RoutineHandle& slot, Host* h) -> Routine {
    // Waits on a routine started after it, so later in the resume order.
    slot = h->StartRoutine(Finisher(j, "y", 1));
    co_await slot;
    j.Add("before-waiter resumed");
  }(journal, later, host));
  host->StartRoutine(Waiter(journal, "after-waiter ", early));
  EXPECT_EQ(Frame(), "ydone before-waiter resumed");
  EXPECT_EQ(Frame(), "xdone after-waiter resumed");
  EXPECT_EQ(Frame(), "after-waiter next");

  // One that has ended already is no wait at all.
  host->StartRoutine(Waiter(journal, "w ", early));
  EXPECT_EQ(journal.Take(), "w resumed");
}

TEST_F(RoutineTest, WaitingOnAStoppedRoutineResumesToo) {
  GameObject* other = app.CreateObject("Other");
  Host* otherHost = other->AddComponent<Host>();
  RoutineHandle awaited = otherHost->StartRoutine(Finisher(journal, "never ", 100));
  host->StartRoutine(Waiter(journal, "w ", awaited));
  other->SetActive(false);
  EXPECT_FALSE(awaited.IsRunning());
  EXPECT_EQ(journal.Take(), "w resumed");
}

Routine Child(Journal& j, int frames) {
  Guard g{[&j] { j.Add("child freed"); }};
  for (int i = 0; i < frames; ++i) co_await WaitNextFrame();
  j.Add("child end");
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndTheParentGoesOnInTheSameFrame) {
  host->StartRoutine([](Journal& j) -> Routine {
    j.Add("parent");
    co_await Child(j, 0);  // no wait in the child: all within the start
    j.Add("back");
    co_await Child(j, 2);
    j.Add("back again");
    co_await WaitNextFrame();
    j.Add("parent end");
  }(journal));
  EXPECT_EQ(journal.Take(), "parent child end child freed back");
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "child end child freed back again");
  EXPECT_EQ(Frame(), "parent end");
}

Routine Failing(Journal& j, bool waitFirst) {
  Guard g{[&j] { j.Add("failing freed"); }};
  if (waitFirst) co_await WaitNextFrame();
  throw std::runtime_error("bad data");
}

TEST_F(RoutineTest, ExceptionBeforeTheFirstWaitReachesTheStarter) {
  EXPECT_THROW(host->StartRoutine(Failing(journal, false)), std::runtime_error);
  EXPECT_EQ(journal.Take(), "failing freed");
  EXPECT_EQ(app.Routines().RunningCount(), 0);
}

TEST_F(RoutineTest, ExceptionAfterAWaitIsLoggedAndStopsTheRoutine) {
  LogCapture log;
  RoutineHandle h = host->StartRoutine(Failing(journal, true));
  EXPECT_TRUE(h.IsRunning());
  EXPECT_EQ(Frame(), "failing freed");
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine on \"Host\" stopped by an exception: bad data"));
}

TEST_F(RoutineTest, InlineParentSeesTheChildsExceptionAndItsGuardRuns) {
  LogCapture log;
  host->StartRoutine([](Journal& j) -> Routine {
    try {
      co_await Failing(j, true);
    } catch (const std::runtime_error& e) {
      j.Add(std::string("caught ") + e.what());
    }
    Guard g{[&j] { j.Add("parent freed"); }};
    co_await Failing(j, true);  // not caught: ends the parent too
    j.Add("unreached");
  }(journal));
  EXPECT_EQ(Frame(), "failing freed caught bad data");
  EXPECT_EQ(Frame(), "failing freed parent freed");
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, AThrowingConditionFailsTheRoutineAtItsWait) {
  LogCapture log;
  bool throwNow = false;
  host->StartRoutine([](bool& t) -> Routine {
    co_await WaitUntil([&t] {
      if (t) throw std::runtime_error("condition broke");
      return false;
    });
  }(throwNow));
  throwNow = true;
  app.Step(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine on \"Host\" stopped by an exception: condition broke"));
  EXPECT_EQ(app.Routines().RunningCount(), 0);
}

TEST_F(RoutineTest, RoutinesStopWithTheirHost) {
  struct Case {
    const char* Name;
    std::function<void(GameObject*, Host*)> Stop;
    bool AtEndOfFrame;
  };
  const Case cases[] = {
      {"own flag", [](GameObject*, Host* h) { h->SetEnabled(false); }, false},
      {"object inactive", [](GameObject* o, Host*) { o->SetActive(false); }, false},
      {"ancestor inactive", [](GameObject* o, Host*) { o->Parent()->SetActive(false); }, false},
      {"destroyed", [](GameObject* o, Host*) { Destroy(o); }, true},
      {"component destroyed", [](GameObject*, Host* h) { Destroy(h); }, true},
      {"stopped by handle", [](GameObject*, Host* h) { h->StopAllRoutines(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GameObject* parent = app.CreateObject("Parent");
    GameObject* o = app.CreateObject("Child", parent);
    Host* h = o->AddComponent<Host>();
    RoutineHandle r = h->StartRoutine(Child(journal, 100));
    c.Stop(o, h);
    EXPECT_EQ(journal.Take(), c.AtEndOfFrame ? "" : "child freed");
    EXPECT_EQ(r.IsRunning(), c.AtEndOfFrame);
    app.Step(kFrame);
    EXPECT_EQ(journal.Take(), c.AtEndOfFrame ? "child freed" : "");
    EXPECT_FALSE(r.IsRunning());
    app.Step(kFrame);
    EXPECT_EQ(journal.Take(), "");
    Destroy(parent);
    app.Step(kFrame);
  }
}

TEST_F(RoutineTest, RoutineThatDisablesItsHostRunsToItsNextWaitThenStops) {
  auto body = [](Journal& j, GameObject* o) -> Routine {
    Guard g{[&j] { j.Add("freed"); }};
    co_await WaitNextFrame();
    o->SetActive(false);
    j.Add("after disable");
    co_yield "status";  // a suspension: the routine stops here
    j.Add("unreached");
  };
  RoutineHandle r = host->StartRoutine(body(journal, object));
  EXPECT_EQ(Frame(), "after disable freed");
  EXPECT_FALSE(r.IsRunning());
}

TEST_F(RoutineTest, RoutineThatDestroysItsHostRunsUntilTheEndOfTheFrame) {
  auto body = [](Journal& j, GameObject* o) -> Routine {
    Guard g{[&j] { j.Add("freed"); }};
    co_await WaitNextFrame();
    Destroy(o);
    j.Add("after destroy");
    co_await Child(j, 0);  // inline children still run this frame
    co_await WaitNextFrame();
    j.Add("unreached");
  };
  Ref<GameObject> ref(object);
  host->StartRoutine(body(journal, object));
  EXPECT_EQ(Frame(), "after destroy child end child freed freed");
  EXPECT_FALSE(ref);
  EXPECT_EQ(Frame(), "");
}

TEST_F(RoutineTest, RoutineThatStopsItselfByHandleEndsAtItsNextWait) {
  RoutineHandle self;
  self = host->StartRoutine([](Journal& j, Host* h, RoutineHandle& me) -> Routine {
    co_await WaitNextFrame();
    h->StopRoutine(me);
    j.Add("still running");
    co_await WaitNextFrame();
    j.Add("unreached");
  }(journal, host, self));
  EXPECT_EQ(Frame(), "still running");
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, InactiveHostGetsNoRoutine) {
  LogCapture log;
  object->SetActive(false);
  RoutineHandle r = host->StartRoutine(Ticker(journal, "t", 1));
  EXPECT_FALSE(r);
  EXPECT_EQ(journal.Take(), "");
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, StatusTextsAreKeptForAFrameAndSeenByAHandDriver) {
  // Each text is an ordinary one-frame wait for the engine, so it is seen for a whole frame.
  auto loading = [](Journal& j) -> Routine {
    co_yield "Connecting...";
    j.Add("connected");
    co_await WaitNextFrame();
    co_yield std::string("Joining...");
    co_yield std::string("Joined");
    j.Add("joined");
  };
  RoutineHandle r = host->StartRoutine(loading(journal));
  EXPECT_EQ(r.LastStatus(), "Connecting...");
  EXPECT_EQ(journal.Take(), "");
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "connected");
  app.Step(kFrame);
  EXPECT_EQ(r.LastStatus(), "Joining...");
  app.Step(kFrame);
  EXPECT_EQ(r.LastStatus(), "Joined");
  EXPECT_TRUE(r.IsRunning());
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "joined");
  EXPECT_FALSE(r.IsRunning());

  // A host that interprets the yields itself sees every one, nested routines as Routines.
  auto outer = [](Journal& j) -> Routine {
    co_yield "A";
    co_await Child(j, 0);
    co_await WaitSeconds(2);
  };
  Routine driven = outer(journal);
  std::string seen;
  while (driven.MoveNext()) {
    Yield& y = driven.Current();
    switch (y.GetKind()) {
      case Yield::Kind::Status:
        seen += "text:" + y.Status() + " ";
        break;
      case Yield::Kind::Nested: {
        Routine child = y.TakeNested();
        while (child.MoveNext()) {
        }
        seen += "nested ";
        break;
      }
      case Yield::Kind::Seconds:
        seen += "seconds:" + std::to_string(static_cast<int>(y.Seconds()));
        break;
      default:
        seen += "other ";
    }
  }
  EXPECT_EQ(seen, "text:A nested seconds:2");
  EXPECT_EQ(journal.Take(), "child end child freed");
}

// Drives `inner` by hand, as a loading overlay does: texts are shown, nested routines run inline,
// every other wait is handed on to the engine.
Routine Overlay(Journal& j, Routine inner) {
  while (inner.MoveNext()) {
    Yield& y = inner.Current();
    if (y.GetKind() == Yield::Kind::Status) {
      j.Add("show " + y.Status());
    } else if (y.GetKind() == Yield::Kind::Nested) {
      co_await Overlay(j, y.TakeNested());
    } else {
      co_yield std::move(y);
    }
  }
  j.Add("overlay end");
}

TEST_F(RoutineTest, AHandDriverPassesWaitsOnToTheEngine) {
  auto inner = [](Journal& j) -> Routine {
    co_yield "Connecting...";
    co_await WaitSeconds(0.5);
    co_yield "Joining...";
    co_await []() -> Routine {
      co_yield "nested";
      co_await WaitNextFrame();
    }();
    j.Add("inner end");
  };
  host->StartRoutine(Overlay(journal, inner(journal)));
  EXPECT_EQ(journal.Take(), "show Connecting...");
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(Frame(), "show Joining... show nested");
  EXPECT_EQ(Frame(), "overlay end inner end overlay end");
}

TEST_F(RoutineTest, LoopingRoutinesRunUntilTheirHostGoes) {
  for (int i = 0; i < 50; ++i) {
    host->StartRoutine([]() -> Routine {
      for (;;) co_await WaitNextFrame();
    }());
  }
  for (int i = 0; i < 5; ++i) app.Step(kFrame);
  EXPECT_EQ(app.Routines().RunningCount(), 50);
  object->SetActive(false);
  EXPECT_EQ(app.Routines().RunningCount(), 0);
}

}  // namespace

// A wait whose condition holds a Ref: the condition's copy counts once while it is kept, and every
// count is given back once. Built inline in the co_await where the compiler handles that (see
// kAwaitDestroysAggregateTemporariesTwice), and named first everywhere.
template <bool Inline, class T>
Routine WaitOnRef(Journal& j, Ref<T> ref, int& asked) {
  if constexpr (Inline) {
    co_await WaitUntil([ref, &asked] { return ref && ++asked >= 2; });
  } else {
    std::function<bool()> ready = [ref, &asked] { return ref && ++asked >= 2; };
    co_await WaitUntil(std::move(ready));
  }
  j.Add("resumed " + std::to_string(ref.LifeCount()));
  co_await WaitNextFrame();
  j.Add("next " + std::to_string(ref.LifeCount()));
}

TEST_F(RoutineTest, ConditionHoldingARefCountsItOnce) {
  struct Case {
    const char* Name;
    Routine (*Body)(Journal&, Ref<GameObject>, int&);
  };
  std::vector<Case> cases{{"named first", &WaitOnRef<false, GameObject>}};
  if constexpr (!kAwaitDestroysAggregateTemporariesTwice) cases.push_back({"inline", &WaitOnRef<true, GameObject>});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GameObject* target = app.CreateObject("Target");
    Ref<GameObject> kept(target);
    int asked = 0;
    // The object, `kept`, the routine's parameter and the condition's capture.
    RoutineHandle r = host->StartRoutine(c.Body(journal, kept, asked));
    EXPECT_EQ(kept.LifeCount(), 4);
    EXPECT_EQ(Frame(), "resumed 4");  // the condition lives until the next wait replaces it
    EXPECT_EQ(Frame(), "next 3");
    EXPECT_FALSE(r.IsRunning());
    EXPECT_EQ(kept.LifeCount(), 2);
    Destroy(target);
    app.Step(kFrame);
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.LifeCount(), 1);
  }
}

// Where the compiler would destroy a temporary condition's captures twice, one with a destructor
// does not compile; a named one, a std::function and captures without state always do.
using RefCondition = decltype([r = Ref<GameObject>()] { return static_cast<bool>(r); });
using PlainCondition = decltype([p = static_cast<int*>(nullptr)] { return p != nullptr; });
static_assert(std::is_constructible_v<WaitUntil, RefCondition> != kAwaitDestroysAggregateTemporariesTwice);
static_assert(std::is_constructible_v<WaitWhile, RefCondition> != kAwaitDestroysAggregateTemporariesTwice);
static_assert(std::is_constructible_v<WaitUntil, RefCondition&>);
static_assert(std::is_constructible_v<WaitWhile, const RefCondition&>);
static_assert(std::is_constructible_v<WaitUntil, std::function<bool()>>);
static_assert(std::is_constructible_v<WaitUntil, PlainCondition>);
