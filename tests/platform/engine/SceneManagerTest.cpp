/*
 * Runs a SceneManager inside a real App and checks when scenes load, unload and become active, and
 * which objects outlive them. The fixture's scene builders, its unload handler and the probes all
 * write to one Journal, so a single expected string fixes the order of events across all three.
 * Loads made with LoadScene between frames take effect at once, while the async calls queue work
 * that the next app.Step() carries out. Tests therefore empty the journal with Take() after their
 * setup and step the App before they look at an async result.
 */
#include "platform/engine/SceneManager.h"

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

using namespace engine;
using enginetest::Host;
using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

namespace {

class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest() {
    for (const char* name : {"Title", "Lobby", "Bridge"}) {
      // The lambda outlives the loop, so it copies the pointer; the pointer stays valid because it
      // refers to a string literal. Writing s.Name() beside the registered name shows that the
      // builder was handed the scene it was registered for.
      scenes.Register(name, [this, name](Scene& s) {
        journal.Add(std::string("build ") + name + " in " + s.Name());
        app.CreateObject(std::string(name) + "Root")->AddComponent<Probe>(journal, name, false);
      });
    }
    // The suffix records that the event comes before the scene's objects are destroyed. A scene
    // without root objects gets no suffix.
    scenes.SceneUnloaded.Add([this](Scene& s) {
      GameObject* root = s.RootObjects().empty() ? nullptr : s.RootObjects().front();
      journal.Add("unloaded " + s.Name() + (root && root->IsAlive() ? " (objects alive)" : ""));
    });
  }

  // The names of the loaded scenes, the active one starred.
  std::string Loaded() {
    // With Title active and Lobby added, this gives "Title* Lobby". The order is that of
    // LoadedScenes(), so comparisons also check the order of loading.
    std::string out;
    for (Scene* s : scenes.LoadedScenes()) {
      out += (out.empty() ? "" : " ") + s->Name() + (s == &scenes.ActiveScene() ? "*" : "");
    }
    return out;
  }

  Journal journal;  // outlives the App, whose end still calls the probes
  App app{enginetest::ManualConfig()};
  // Bound from app, so it has to be declared after it.
  SceneManager& scenes = app.Scenes();
};

TEST_F(SceneManagerTest, SingleLoadOutsideAFrameRunsAtOnceAndRunsTheStartupHooksOnce) {
  int hooks = 0;
  // The hook reads the active scene, so its journal entry proves that it runs after the first
  // scene is built and active.
  app.AddStartupHook([&] {
    ++hooks;
    journal.Add("hook sees " + scenes.ActiveScene().Name());
  });
  scenes.LoadScene("Title");
  // The two spaces after "unloaded" come from the scene the App begins with: its name is empty and
  // it has no root objects, so nothing stands between the word and the separator.
  EXPECT_EQ(journal.Take(), "unloaded  build Title in Title Title.Awake Title.OnEnable hook sees Title");
  EXPECT_EQ(Loaded(), "Title*");
  EXPECT_EQ(scenes.ActiveScene().Path(), "Scenes/Title");
  EXPECT_NE(app.FindObject("TitleRoot"), nullptr);
  EXPECT_EQ(app.FindObject("TitleRoot")->GetScene(), &scenes.ActiveScene());

  scenes.LoadScene("Lobby");
  // The old scene is announced, then torn down, and only then is the new one built. Title never
  // got a Start because no frame has run.
  EXPECT_EQ(journal.Take(),
            "unloaded Title (objects alive) Title.OnDisable Title.OnDestroy build Lobby in Lobby Lobby.Awake "
            "Lobby.OnEnable");
  // The second load did not run the hook again; only the explicit call below does, and it has no
  // once-only guard.
  EXPECT_EQ(hooks, 1);
  app.RunStartupHooks();
  EXPECT_EQ(hooks, 2);
}

TEST_F(SceneManagerTest, AsyncLoadsRunAtTheEndOfTheFrameAndAreDoneAfter) {
  scenes.LoadScene("Title");
  journal.Take();
  auto op = scenes.LoadSceneAsync("Lobby", LoadSceneMode::Additive);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(Loaded(), "Title*");
  app.Step(kFrame);
  EXPECT_TRUE(op->Succeeded());
  EXPECT_EQ(Loaded(), "Title* Lobby");  // additive leaves the active scene as it is
  // Title.Start leads because the load waits for the end of the frame. Lobby.Start is missing for
  // the same reason: its probe did not exist when this frame ran its starts, so it has to wait for
  // the next one.
  EXPECT_EQ(journal.Take(), "Title.Start build Lobby in Lobby Lobby.Awake Lobby.OnEnable");
}

TEST_F(SceneManagerTest, UnloadingTheActiveScenePromotesAnotherLoadedOne) {
  scenes.LoadScene("Title");
  scenes.LoadScene("Bridge", LoadSceneMode::Additive);
  // Created while Title is active, so it would go down with Title if the next line did not move it
  // to the persistent scene. That scene is not listed by Loaded().
  GameObject* kept = app.CreateObject("Kept");
  scenes.DontDestroyOnLoad(kept);
  EXPECT_EQ(Loaded(), "Title* Bridge");
  // The bridge flow: unload the old scene under the bridge, add the next, drop the bridge.
  auto unload = scenes.UnloadSceneAsync("Title");
  app.Step(kFrame);
  EXPECT_TRUE(unload->Succeeded());
  EXPECT_EQ(Loaded(), "Bridge*");
  scenes.LoadSceneAsync("Lobby", LoadSceneMode::Additive);
  app.Step(kFrame);
  EXPECT_EQ(Loaded(), "Bridge* Lobby");
  // Bridge became active when Title went, so this unload forces a second promotion, this time to
  // Lobby.
  scenes.UnloadSceneAsync(*scenes.GetSceneByName("Bridge"));
  app.Step(kFrame);
  EXPECT_EQ(Loaded(), "Lobby*");
  EXPECT_TRUE(kept->IsAlive());
  EXPECT_EQ(kept->GetScene(), &scenes.PersistentScene());
  EXPECT_EQ(scenes.PersistentScene().Path(), "");
  // The persistent scene holds objects but cannot be made active; the call reports that by
  // returning false.
  EXPECT_FALSE(scenes.SetActiveScene(scenes.PersistentScene()));
}

TEST_F(SceneManagerTest, RefusedOperationsAreDoneWithoutSuccess) {
  LogCapture log;
  scenes.LoadScene("Title");
  // A name without a registered builder is refused on the spot: the operation is already done
  // before any frame runs.
  auto unknown = scenes.LoadSceneAsync("Nowhere");
  EXPECT_TRUE(unknown->IsDone());
  EXPECT_FALSE(unknown->Succeeded());
  auto notLoaded = scenes.UnloadSceneAsync("Lobby");
  EXPECT_FALSE(notLoaded->Succeeded());
  auto persistent = scenes.UnloadSceneAsync(scenes.PersistentScene());
  EXPECT_FALSE(persistent->Succeeded());
  // Title is the only loaded scene, and the last one may not be unloaded, so it is still there and
  // active after the step.
  auto last = scenes.UnloadSceneAsync("Title");
  app.Step(kFrame);
  EXPECT_TRUE(last->IsDone());
  EXPECT_FALSE(last->Succeeded());
  EXPECT_EQ(Loaded(), "Title*");
  // One error for each refusal: the unknown name, the scene that is not loaded, the persistent
  // scene and the last scene.
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 4u);
}

TEST_F(SceneManagerTest, AnUnloadHandlerCanRescueAnObjectUnderAPersistentParent) {
  scenes.LoadScene("Title");
  GameObject* holder = app.CreateObject("Holder");
  scenes.DontDestroyOnLoad(holder);
  GameObject* pooled = app.CreateObject("Pooled");
  pooled->AddComponent<Probe>(journal, "Pooled", false);
  GameObject* lost = app.CreateObject("Lost");
  EXPECT_EQ(pooled->GetScene()->Name(), "Title");
  // This works because the event fires while the objects are still alive. Moving Pooled under
  // Holder takes it into the persistent scene before the teardown of Title reaches it. The scene
  // check leaves Pooled alone when some other scene is unloaded.
  scenes.SceneUnloaded.Add([&](Scene& s) {
    if (pooled->GetScene() == &s) pooled->SetParent(holder, false);
  });
  // The object is destroyed during the step, so the raw pointer cannot be used to ask about it
  // afterwards; the Ref turns false instead.
  Ref<GameObject> lostRef(lost);
  journal.Take();
  scenes.LoadSceneAsync("Lobby");
  app.Step(kFrame);
  EXPECT_TRUE(pooled->IsAlive());
  EXPECT_EQ(pooled->Parent(), holder);
  EXPECT_EQ(pooled->GetScene(), &scenes.PersistentScene());
  EXPECT_FALSE(lostRef);
  EXPECT_EQ(Loaded(), "Lobby*");
}

TEST_F(SceneManagerTest, TopLevelObjectsJoinTheActiveScene) {
  scenes.LoadScene("Title");
  scenes.LoadScene("Lobby", LoadSceneMode::Additive);
  Scene* title = scenes.GetSceneByName("Title");
  Scene* lobby = scenes.GetSceneByName("Lobby");
  GameObject* parent = app.FindObject("LobbyRoot");
  ASSERT_NE(parent, nullptr);
  GameObject* child = app.CreateObject("Child", parent);
  // A child belongs to its parent's scene, here Lobby, even though Title is the active one.
  EXPECT_EQ(child->GetScene(), lobby);
  child->SetParent(nullptr);  // detached at the top level: joins the active scene
  EXPECT_EQ(child->GetScene(), title);
  scenes.SetActiveScene(*lobby);
  EXPECT_EQ(app.CreateObject("New")->GetScene(), lobby);
}

// Loads the next scene from a routine and reports when the load is done.
class Loader : public Behaviour {
 public:
  // Must be set before the first frame, because Start() dereferences it. Setting it right after
  // AddComponent is early enough.
  Journal* Out = nullptr;

 protected:
  void Start() override {
    // The lambda takes what it needs as parameters and captures nothing. The closure is a
    // temporary that is gone once this statement ends, while the coroutine is still suspended;
    // captures would dangle, but parameters are kept in the coroutine's own frame.
    StartRoutine([](SceneManager& s, Journal& j) -> Routine {
      co_await s.LoadSceneAsync("Lobby");
      j.Add("load done");
    }(GetApp().Scenes(), *Out));
  }
};

TEST_F(SceneManagerTest, PersistentObjectsAndTheirRoutinesSurviveASingleLoad) {
  scenes.LoadScene("Title");
  GameObject* keeper = app.CreateObject("Keeper");
  scenes.DontDestroyOnLoad(keeper);
  keeper->AddComponent<Loader>()->Out = &journal;
  journal.Take();
  app.Step(kFrame);
  // Start() asks for the load in this frame and the load runs at its end, so "load done" is not
  // here yet.
  EXPECT_EQ(journal.Take(),
            "Title.Start unloaded Title (objects alive) Title.OnDisable Title.OnDestroy build Lobby in Lobby "
            "Lobby.Awake Lobby.OnEnable");
  // The waiting routine resumes one frame after the load, behind the Start of the new scene's
  // objects. It survived because its owner sits in the persistent scene.
  app.Step(kFrame);
  EXPECT_EQ(journal.Take(), "Lobby.Start load done");
  EXPECT_TRUE(keeper->IsAlive());
}

TEST_F(SceneManagerTest, DontDestroyOnLoadKeepsOnlyTopLevelObjects) {
  LogCapture log;
  scenes.LoadScene("Title");
  GameObject* child = app.CreateObject("Child", app.FindObject("TitleRoot"));
  scenes.DontDestroyOnLoad(child);
  // The request on a child is ignored with one warning, and the child stays in the scene of its
  // parent.
  EXPECT_EQ(child->GetScene()->Name(), "Title");
  EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
}

}  // namespace
