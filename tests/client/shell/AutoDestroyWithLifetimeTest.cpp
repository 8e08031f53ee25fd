/*
 * Checks that effects with a fixed lifetime leave play on time, both as pooled copies and as plain
 * objects. The fixture registers templates with a lifetime of 1; the tests take copies through
 * InstanceManager or instantiate them directly, then step frames until the copy sits in the pool
 * again or the reference goes empty. Pooled copies are shared between the cases of a test, so a
 * case ends with its copy back in the pool.
 */
#include "client/shell/AutoDestroyWithLifetime.h"

#include <gtest/gtest.h>

#include <functional>

#include "ShellTestSupport.h"
#include "client/shell/AutoDestroyWithLifetimeInvoke.h"
#include "client/shell/InstanceManager.h"

using namespace Krothals;
using engine::GameObject;

namespace {

class AutoDestroyWithLifetimeTest : public shelltest::ShellTest {
 protected:
  AutoDestroyWithLifetimeTest() {
    // One second of life, four frames of 0.25 s.
    app.Resources().AddTemplate("Prefabs/Effects/Counted", [](GameObject& root) {
      root.AddComponent<AutoDestroyWithLifetime>()->Lifetime = 1;
    });
    app.Resources().AddTemplate("Prefabs/Effects/CountedRealTime", [](GameObject& root) {
      auto* life = root.AddComponent<AutoDestroyWithLifetime>();
      life->Lifetime = 1;
      life->IgnoreTimescale = true;
    });
    app.Resources().AddTemplate("Prefabs/Effects/Invoked", [](GameObject& root) {
      root.AddComponent<AutoDestroyWithLifetimeInvoke>()->Lifetime = 1;
    });
  }

  // A copy in use at top level has no parent, so the parent is tested before its name is read.
  static bool IsFree(const GameObject& o) { return o.Parent() && o.Parent()->Name() == "Deactivated Objects"; }
  // Frames stepped until the pooled copy is back in the pool; 0 when it is not within `limit`.
  int FramesUntilFree(const GameObject& o, int limit = 12) {
    // The frame is stepped before the check, so the lowest result is 1 and 0 is left to mean not
    // returned.
    for (int frame = 1; frame <= limit; ++frame) {
      Frames();
      if (IsFree(o)) return frame;
    }
    return 0;
  }
};

TEST_F(AutoDestroyWithLifetimeTest, EachLifetimeEndsOnItsClockAndAgainInFullWhenTakenAgain) {
  struct Case {
    const char* Path;
    double TimeScale;
    int BackAfter;  // frames; 0: never
  };
  // At scale 0.5 a frame counts 0.125 s, so one second takes 8 frames, still inside the limit of
  // 12.
  const Case cases[] = {
      {"Prefabs/Effects/Counted", 1, 4},
      {"Prefabs/Effects/Counted", 0.5, 8},
      {"Prefabs/Effects/Counted", 0, 0},
      {"Prefabs/Effects/CountedRealTime", 0, 4},  // keeps counting while the game stands still
      {"Prefabs/Effects/Invoked", 1, 4},
      {"Prefabs/Effects/Invoked", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Path) + " at scale " + std::to_string(c.TimeScale));
    app.Time().SetTimeScale(c.TimeScale);
    GameObject* copy = InstanceManager::Instance()->GetFromResources(c.Path);
    EXPECT_EQ(FramesUntilFree(*copy), c.BackAfter);
    // A copy whose clock stands still is returned by hand, or it would still be in use when the
    // next case changes the scale.
    if (c.BackAfter == 0) {
      InstanceManager::Instance()->Return(copy);
      continue;
    }
    // Taken again right away: a whole new lifetime.
    EXPECT_EQ(InstanceManager::Instance()->GetFromResources(c.Path), copy);
    EXPECT_EQ(FramesUntilFree(*copy), c.BackAfter);
  }
}

TEST_F(AutoDestroyWithLifetimeTest, AnInvokedCopyGivenBackEarlyAndRetakenRestartsItsTimer) {
  GameObject* copy = InstanceManager::Instance()->GetFromResources("Prefabs/Effects/Invoked");
  Frames(2);
  InstanceManager::Instance()->Return(copy);
  EXPECT_EQ(InstanceManager::Instance()->GetFromResources("Prefabs/Effects/Invoked"), copy);
  EXPECT_EQ(FramesUntilFree(*copy), 4);  // the first timer would have fired after 2

  // A new lifetime set part-way restarts the timer from then.
  EXPECT_EQ(InstanceManager::Instance()->GetFromResources("Prefabs/Effects/Invoked"), copy);
  Frames(3);
  // After 0.75 s only one frame of the old timer was left; 0.5 s counted from here gives two.
  copy->GetComponent<AutoDestroyWithLifetimeInvoke>()->SetLifeTime(0.5f);
  EXPECT_EQ(FramesUntilFree(*copy), 2);
}

TEST_F(AutoDestroyWithLifetimeTest, APlainObjectIsDestroyedInstead) {
  for (const char* path : {"Prefabs/Effects/Counted", "Prefabs/Effects/Invoked"}) {
    SCOPED_TRACE(path);
    engine::Ref<GameObject> plain = app.Instantiate(path);
    Frames(3);
    // Three frames make 0.75 s, so the object must still exist; the next frame completes the
    // second.
    EXPECT_TRUE(plain);
    Frames();
    EXPECT_FALSE(plain);
  }
}

}  // namespace
