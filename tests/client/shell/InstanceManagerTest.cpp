/*
 * Exercises the pool that lends out copies of templates and caches loaded resources. A copy in use
 * is active and starts at top level; returning it moves it under an inactive holder, and a later
 * take of the same path hands it out again. Probes on the templates write to the shared journal,
 * which the tests drain to see exactly which copies were enabled or disabled and in what order.
 * Nested copies, destroyed copies, scene unloads and the typed and reference forms are covered
 * too.
 */
#include "client/shell/InstanceManager.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"

using namespace Krothals;
using engine::GameObject;
using engine::LogLevel;
using engine::Ref;

namespace {

// Gives the typed forms a component to look for; the Bare template lacks it on purpose.
class Marker : public engine::Behaviour {};

class InstanceManagerTest : public shelltest::ShellTest {
 protected:
  InstanceManagerTest() {
    for (const char* name : {"Effect", "Popup", "Inner"}) {
      // The name is captured by value because the builder can run after the loop has ended; the
      // literal it points to lives as long as the program.
      app.Resources().AddTemplate(std::string("Prefabs/") + name, [this, name](GameObject& root) {
        root.AddComponent<enginetest::Probe>(journal, name, false);
        root.AddComponent<Marker>();
      });
    }
    app.Resources().AddTemplate("Prefabs/Bare", [](GameObject&) {});
  }
  InstanceManager& pool = *InstanceManager::Instance();

  // Drains the journal so that later checks see only what happened after the take. Tests that care
  // about the enabling itself call the pool directly.
  GameObject* Take(const char* path) {
    GameObject* copy = pool.GetFromResources(path);
    journal.Take();
    return copy;
  }
  bool IsFree(const GameObject* copy) const {
    // Both conditions are needed: a copy under the holder must also be switched off by it, since
    // its own flag stays on.
    return copy->Parent() && copy->Parent()->Name() == "Deactivated Objects" && !copy->ActiveInHierarchy();
  }
};

TEST_F(InstanceManagerTest, TheCacheIgnoresCaseRemembersMissesAndChecksTheType) {
  int loads = 0;
  app.Resources().AddLoader("Sprites/Icons/Gold", [&]() -> std::shared_ptr<engine::Resource> {
    ++loads;
    return std::make_shared<engine::Sprite>(64, 64);
  });
  int misses = 0;
  app.Resources().AddLoader("Sprites/Icons/Broken", [&]() -> std::shared_ptr<engine::Resource> {
    ++misses;
    return nullptr;
  });

  auto gold = pool.GetResource<engine::Sprite>("Sprites/Icons/Gold");
  ASSERT_NE(gold, nullptr);
  // A path in other letter case must find the same entry, or the loader would run a second time.
  EXPECT_EQ(pool.GetResource<engine::Sprite>("sprites/ICONS/gold"), gold);
  EXPECT_EQ(loads, 1);

  EXPECT_EQ(pool.GetResource<engine::Sprite>("Sprites/Icons/Broken"), nullptr);
  EXPECT_EQ(pool.GetResource<engine::Sprite>("Sprites/Icons/Broken"), nullptr);
  EXPECT_EQ(misses, 1);  // a miss is remembered, not loaded again

  engine::LogCapture log;
  // The sprite is already cached under this path, so asking for another type gives null and an
  // error that names both types.
  EXPECT_EQ(pool.GetResource<engine::Template>("Sprites/Icons/Gold"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error),
            std::vector<std::string>{"Resource \"Sprites/Icons/Gold\" is a Sprite, not a Template"});
  EXPECT_EQ(pool.GetFromResources("Prefabs/Nothing"), nullptr);
}

TEST_F(InstanceManagerTest, TheFreeCopyMadeLastIsReusedFirstAndIsEnabledAgain) {
  GameObject* first = Take("Prefabs/Effect");
  GameObject* second = Take("Prefabs/Effect");
  ASSERT_NE(first, second);
  EXPECT_NE(first->GetComponent<InstanceManager::ManagedInstance>(), nullptr);
  EXPECT_EQ(first->Parent(), nullptr);
  EXPECT_TRUE(first->ActiveInHierarchy());

  pool.Return(first);
  pool.Return(second);
  EXPECT_EQ(journal.Take(), "Effect.OnDisable Effect.OnDisable");
  EXPECT_TRUE(IsFree(first));
  EXPECT_TRUE(IsFree(second));
  EXPECT_TRUE(first->ActiveSelf());  // the pool never touches a copy's own flag

  EXPECT_EQ(pool.GetFromResources("prefabs/effect"), second);
  EXPECT_EQ(journal.Take(), "Effect.OnEnable");
  EXPECT_EQ(second->Parent(), nullptr);
  EXPECT_EQ(Take("Prefabs/Effect"), first);
  // Both copies are out again at this point, so the pool has to build a new one.
  GameObject* third = Take("Prefabs/Effect");
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
}

TEST_F(InstanceManagerTest, ReturnGivesBackNestedCopiesInnerFirstAndLeavesEverythingElse) {
  GameObject* popup = Take("Prefabs/Popup");
  GameObject* inner = Take("Prefabs/Inner");
  inner->SetParent(popup, false);
  GameObject* plain = app.CreateObject("Plain", popup);

  pool.Return(popup);
  // The inner copy leaves first, on its own; then the popup.
  EXPECT_EQ(journal.Take(), "Inner.OnDisable Popup.OnDisable");
  EXPECT_TRUE(IsFree(inner));
  EXPECT_TRUE(IsFree(popup));
  // A child that did not come from the pool stays with its parent and travels into the pool along
  // with it.
  EXPECT_EQ(plain->Parent(), popup);

  pool.Return(popup);  // twice: harmless
  pool.Return(nullptr);
  GameObject* outsider = app.CreateObject("Outsider");
  pool.Return(outsider);
  EXPECT_EQ(outsider->Parent(), nullptr);
  // One empty journal covers all three calls: the repeated return, the null and the object the
  // pool never made.
  EXPECT_EQ(journal.Take(), "");
}

TEST_F(InstanceManagerTest, ACopyItsUserDestroysLeavesThePool) {
  GameObject* lost = Take("Prefabs/Effect");
  GameObject* kept = Take("Prefabs/Effect");
  pool.Return(kept);
  engine::Destroy(lost);
  // The frame lets the destruction finish before the pool is asked again.
  Frames();
  EXPECT_EQ(Take("Prefabs/Effect"), kept);
  GameObject* fresh = Take("Prefabs/Effect");
  // The new copy is checked for being alive rather than against the lost one, whose object is gone
  // by now.
  EXPECT_TRUE(fresh->IsAlive());
  EXPECT_NE(fresh, kept);
}

TEST_F(InstanceManagerTest, UnloadingASceneGivesBackTheCopiesThatBelongToIt) {
  // Has to be set before the scenes load, since it fills each one; Lobby gets a root named
  // LobbyRoot.
  sceneContent = [this](const std::string& scene) { app.CreateObject(scene + "Root"); };
  app.Scenes().LoadScene("Title");
  // Loading additively keeps Title as the active scene, which is where copies without a parent end
  // up.
  app.Scenes().LoadScene("Lobby", engine::LoadSceneMode::Additive);
  GameObject* lobbyRoot = app.Scenes().GetSceneByName("Lobby")->RootObjects().front();

  GameObject* inLobby = Take("Prefabs/Effect");
  inLobby->SetParent(lobbyRoot);
  GameObject* underRoot = Take("Prefabs/Effect");
  underRoot->SetParent(&SuperObject::Instance()->GetGameObject());
  GameObject* inTitle = Take("Prefabs/Effect");  // the active scene's top level
  ASSERT_EQ(inTitle->GetScene()->Name(), "Title");

  auto unload = app.Scenes().UnloadSceneAsync("Lobby");
  Frames();
  ASSERT_TRUE(unload->Succeeded());
  // The copy hung below a root of the unloaded scene and would have died with it had the pool not
  // taken it out first.
  EXPECT_TRUE(inLobby->IsAlive());
  EXPECT_TRUE(IsFree(inLobby));
  EXPECT_EQ(underRoot->Parent(), &SuperObject::Instance()->GetGameObject());
  EXPECT_EQ(inTitle->Parent(), nullptr);

  // Only the copy that came back is free again.
  EXPECT_EQ(Take("Prefabs/Effect"), inLobby);
  GameObject* next = Take("Prefabs/Effect");
  EXPECT_NE(next, underRoot);
  EXPECT_NE(next, inTitle);
}

TEST_F(InstanceManagerTest, TypedAndReferenceFormsTakeOnlyWhenEmptyAndClearOnReturn) {
  Ref<Marker> marker;
  pool.GetFromResources(marker, "Prefabs/Effect");
  ASSERT_TRUE(marker);
  // The raw pointer is kept because Return empties the reference; the object itself is only
  // parked, so it may still be used.
  Marker* taken = marker.Get();
  pool.GetFromResources(marker, "Prefabs/Effect");
  EXPECT_EQ(marker.Get(), taken);
  pool.Return(marker);
  EXPECT_FALSE(marker);
  EXPECT_TRUE(IsFree(&taken->GetGameObject()));

  Ref<GameObject> object;
  pool.GetFromResources(object, "Prefabs/Effect");
  // Copies are pooled by path and not by the form that took them, so the one returned through a
  // Marker comes back as a plain object.
  EXPECT_EQ(object.Get(), &taken->GetGameObject());
  pool.Return(object);
  EXPECT_FALSE(object);

  engine::LogCapture log;
  // The copy is made before the component is found to be absent, so it has to be given back rather
  // than left in the scene.
  EXPECT_EQ(pool.GetFromResources<Marker>("Prefabs/Bare"), nullptr);
  EXPECT_EQ(pool.GetFromResources<Marker>("Prefabs/Missing"), nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"No Marker from the template \"Prefabs/Bare\"",
                                                                   "No Marker from the template \"Prefabs/Missing\""}));
  // The copy without the component went back to the pool.
  GameObject* holder = pool.GetGameObject().Find("Deactivated Objects");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->Find("Bare(Clone)"), nullptr);
}

}  // namespace
