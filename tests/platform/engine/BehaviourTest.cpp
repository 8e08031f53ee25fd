#include "platform/engine/Behaviour.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

using namespace engine;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

namespace {

class BehaviourTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the App, whose end still calls the probes
  App app{enginetest::ManualConfig()};
};

TEST_F(BehaviourTest, CallsRunInLifecycleOrderAcrossFrames) {
  GameObject* o = app.CreateObject("A");
  Probe* p = o->AddComponent<Probe>(journal, "A");
  EXPECT_EQ(journal.Take(), "A.Awake A.OnEnable");

  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.Start A.Update A.LateUpdate");
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.Update A.LateUpdate");

  p->SetEnabled(false);
  EXPECT_EQ(journal.Take(), "A.OnDisable");
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");
  p->SetEnabled(true);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.OnEnable A.Update A.LateUpdate");  // Start only once

  Ref<Probe> ref(p);
  Destroy(o);
  EXPECT_TRUE(ref);  // until the end of the frame
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.Update A.LateUpdate A.OnDisable A.OnDestroy");
  EXPECT_FALSE(ref);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");
}

TEST_F(BehaviourTest, AncestorActivityDrivesAwakeEnableAndDisable) {
  GameObject* root = app.CreateObject("Root");
  GameObject* mid = app.CreateObject("Mid", root);
  GameObject* leaf = app.CreateObject("Leaf", mid);
  GameObject* off = app.CreateObject("Off", mid);
  off->SetActive(false);
  root->SetActive(false);
  root->AddComponent<Probe>(journal, "R", false);
  leaf->AddComponent<Probe>(journal, "L", false);
  off->AddComponent<Probe>(journal, "O", false);
  EXPECT_EQ(journal.Take(), "");  // nothing is awake under an inactive ancestor
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  EXPECT_TRUE(leaf->ActiveSelf());

  root->SetActive(true);
  EXPECT_EQ(journal.Take(), "R.Awake R.OnEnable L.Awake L.OnEnable");
  mid->SetActive(false);
  EXPECT_EQ(journal.Take(), "L.OnDisable");
  root->SetActive(false);
  EXPECT_EQ(journal.Take(), "R.OnDisable");
  mid->SetActive(true);  // still under the inactive root
  EXPECT_EQ(journal.Take(), "");
  root->SetActive(true);
  EXPECT_EQ(journal.Take(), "R.OnEnable L.OnEnable");

  // Moving under an inactive parent disables; moving out enables again.
  GameObject* shelf = app.CreateObject("Shelf");
  shelf->SetActive(false);
  leaf->SetParent(shelf);
  EXPECT_EQ(journal.Take(), "L.OnDisable");
  leaf->SetParent(nullptr);
  EXPECT_EQ(journal.Take(), "L.OnEnable");

  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "R.Start L.Start");
  off->SetActive(true);
  EXPECT_EQ(journal.Take(), "O.Awake O.OnEnable");
}

TEST_F(BehaviourTest, StartComesBeforeTheFirstUpdateWhenEnabledLater) {
  GameObject* o = app.CreateObject("A");
  Probe* p = o->AddComponent<Probe>(journal, "A");
  p->SetEnabled(false);
  journal.Take();
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");  // disabled before its start phase: no Start yet
  p->SetEnabled(true);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.OnEnable A.Start A.Update A.LateUpdate");
}

// Enables another behaviour from its own Update.
class Enabler : public Behaviour {
 public:
  Behaviour* Target = nullptr;

 protected:
  void Update() override {
    if (Target) Target->SetEnabled(true);
    Target = nullptr;
  }
};

TEST_F(BehaviourTest, BehaviourEnabledDuringUpdateStartsNextFrame) {
  GameObject* o = app.CreateObject("A");
  Enabler* e = o->AddComponent<Enabler>();
  Probe* p = o->AddComponent<Probe>(journal, "P");
  p->SetEnabled(false);
  app.Step(kFrame);
  journal.Take();
  e->Target = p;
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "P.OnEnable");
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "P.Start P.Update P.LateUpdate");
}

TEST_F(BehaviourTest, DestroyingATreeDisablesAllThenDestroysAllParentsFirst) {
  GameObject* root = app.CreateObject("Root");
  GameObject* child = app.CreateObject("Child", root);
  root->AddComponent<Probe>(journal, "R", false);
  child->AddComponent<Probe>(journal, "C", false);
  GameObject* sleeping = app.CreateObject("Sleeping", root);
  sleeping->SetActive(false);
  sleeping->AddComponent<Probe>(journal, "S", false);
  Ref<GameObject> childRef(child);
  journal.Take();
  Destroy(root);
  Destroy(root);  // twice is harmless
  app.Step(kFrame);
  // The never-awake behaviour gets no OnDestroy.
  EXPECT_EQ(journal.Take(), "R.Start C.Start R.OnDisable C.OnDisable R.OnDestroy C.OnDestroy");
  EXPECT_FALSE(childRef);
  EXPECT_EQ(app.Scenes().ActiveScene().RootCount(), 0);
}

TEST_F(BehaviourTest, DestroyingOneComponentLeavesTheObject) {
  GameObject* o = app.CreateObject("A");
  Probe* a = o->AddComponent<Probe>(journal, "A", false);
  o->AddComponent<Probe>(journal, "B", false);
  journal.Take();
  Destroy(a);
  EXPECT_EQ(o->ComponentCount(), 2);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.Start B.Start A.OnDisable A.OnDestroy");
  EXPECT_EQ(o->ComponentCount(), 1);
  EXPECT_EQ(o->GetComponent<Probe>(), o->ComponentAt(0));
}

// Sets a field in the template builder, and reads it in Awake.
class Configured : public Behaviour {
 public:
  explicit Configured(Journal& j) : journal(j) {}
  int Value = 0;
  Journal& journal;

 protected:
  void Awake() override {
    const GameObject* child = GetGameObject().Find("Child");
    journal.Add("Awake value=" + std::to_string(Value) + " child=" + (child ? "yes" : "no"));
  }
};

TEST_F(BehaviourTest, TemplateBehavioursAwakeAfterTheWholeTreeIsBuilt) {
  app.Resources().AddTemplate("Prefabs/Thing", [&](GameObject& root) {
    root.AddComponent<Configured>(journal)->Value = 7;
    app.CreateObject("Child", &root)->AddComponent<Probe>(journal, "Child", false);
  });
  GameObject* copy = app.Instantiate("prefabs/thing");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(journal.Take(), "Awake value=7 child=yes Child.Awake Child.OnEnable");
  EXPECT_EQ(copy->Name(), "Thing(Clone)");
}

class Thrower : public Behaviour {
 protected:
  void Update() override { throw std::runtime_error("broken"); }
};

TEST_F(BehaviourTest, AThrowingCallIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  GameObject* o = app.CreateObject("Bad");
  o->AddComponent<Thrower>();
  o->AddComponent<Probe>(journal, "P");
  journal.Take();
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "P.Start P.Update P.LateUpdate");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Update of \"Bad\" threw: broken"));
}

TEST_F(BehaviourTest, QuitCallsReachAwakeBehavioursOfActiveObjects) {
  app.CreateObject("A")->AddComponent<Probe>(journal, "A", false);
  GameObject* off = app.CreateObject("Off");
  off->SetActive(false);
  off->AddComponent<Probe>(journal, "Off", false);
  GameObject* kept = app.CreateObject("Kept");
  kept->AddComponent<Probe>(journal, "Kept", false);
  app.Scenes().DontDestroyOnLoad(kept);
  journal.Take();
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(journal.Take(), "A.Quit Kept.Quit");
  app.Quit();
  EXPECT_EQ(journal.Take(), "");
}

TEST_F(BehaviourTest, PauseCallsReachAwakeBehavioursOfActiveObjectsOncePerChange) {
  GameObject* parent = app.CreateObject("A");
  parent->AddComponent<Probe>(journal, "A", false);
  app.CreateObject("B", parent)->AddComponent<Probe>(journal, "B", false)->SetEnabled(false);
  GameObject* off = app.CreateObject("Off");
  off->SetActive(false);
  off->AddComponent<Probe>(journal, "Off", false);
  journal.Take();
  EXPECT_FALSE(app.ApplicationPaused());
  app.SetApplicationPaused(false);
  EXPECT_EQ(journal.Take(), "");
  // A disabled behaviour on an active object hears it too; an inactive object's do not.
  app.SetApplicationPaused(true);
  EXPECT_TRUE(app.ApplicationPaused());
  EXPECT_EQ(journal.Take(), "A.Pause B.Pause");
  app.SetApplicationPaused(true);
  EXPECT_EQ(journal.Take(), "");
  app.SetApplicationPaused(false);
  EXPECT_EQ(journal.Take(), "A.Resume B.Resume");
}

class Quitter : public Behaviour {
 protected:
  void Update() override { GetApp().Quit(); }
};

TEST_F(BehaviourTest, QuitInsideAFrameCallsAtItsEnd) {
  GameObject* o = app.CreateObject("A");
  o->AddComponent<Quitter>();
  o->AddComponent<Probe>(journal, "A");
  journal.Take();
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "A.Start A.Update A.LateUpdate A.Quit");
}

TEST_F(BehaviourTest, TimedCallsRunOnScaledTimeInDueOrderAndCancel) {
  GameObject* o = app.CreateObject("A");
  auto* h = o->AddComponent<enginetest::Host>();
  h->Invoke([&] { journal.Add("late"); }, 1.0);
  h->Invoke([&] { journal.Add("early"); }, 0.5);
  const auto cancelled = h->Invoke([&] { journal.Add("cancelled"); }, 0.5);
  h->CancelInvoke(cancelled);
  EXPECT_TRUE(h->IsInvoking());
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "early");
  app.Time().SetTimeScale(0);
  for (int i = 0; i < 4; ++i) app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");  // stands still with the game's time
  app.Time().SetTimeScale(1);
  app.Step(kFrame);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "late");
  EXPECT_FALSE(h->IsInvoking());

  // Disabled or inactive, the call still comes; destroyed, it never does.
  h->Invoke([&] { journal.Add("inactive"); }, 0);
  o->SetActive(false);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "inactive");
  h->Invoke([&] { journal.Add("destroyed"); }, 0.5);
  Destroy(o);
  app.Step(kFrame);
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "");
}

TEST_F(BehaviourTest, AppsComeOneAfterAnotherAndRefsOutliveThem) {
  Ref<GameObject> kept;
  {
    App second(enginetest::ManualConfig());
    EXPECT_EQ(App::Current(), &second);
    GameObject* o = second.CreateObject("X");
    EXPECT_EQ(&o->GetApp(), &second);
    kept = o;
    EXPECT_TRUE(kept);
  }
  EXPECT_FALSE(kept);
  EXPECT_EQ(App::Current(), &app);
}

}  // namespace
