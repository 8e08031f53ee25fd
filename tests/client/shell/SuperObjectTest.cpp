#include "client/shell/SuperObject.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "client/shell/SceneInstanceBehaviour.h"
#include "platform/engine/Log.h"

using namespace Krothals;
using engine::GameObject;
using engine::LogLevel;

namespace {

class PlainManager final : public SuperObject::Behaviour<PlainManager> {};

class TemplateManager final : public SuperObject::Behaviour<TemplateManager> {
 public:
  static constexpr PathAttribute<TemplateManager> TemplatePath{"Prefabs/Test/TemplateManager"};
  int FromTemplate = 0;
};

// Reads another manager, and itself, while it is being built.
class ReadingManager final : public SuperObject::Behaviour<ReadingManager> {
 public:
  PlainManager* Other = nullptr;
  ReadingManager* Self = this;

 protected:
  void Awake() override {
    Other = PlainManager::Instance();
    Self = ReadingManager::Instance();
  }
};

class SuperObjectTest : public shelltest::ShellTest {
 protected:
  SuperObjectTest() {
    app.Resources().AddTemplate(TemplateManager::TemplatePath.Path, [](GameObject& root) {
      root.SetLocalPosition({1, 2, 3});
      root.AddComponent<TemplateManager>()->FromTemplate = 7;
    });
  }
  GameObject* PersistentRoot(std::string_view name) {
    for (GameObject* o : app.Scenes().PersistentScene().RootObjects()) {
      if (o->Name() == name) return o;
    }
    return nullptr;
  }
};

TEST_F(SuperObjectTest, TheStartupHookBuildsAPersistentRootThatOutlivesSceneChanges) {
  app.AddStartupHook(&SuperObject::OnRuntimeInitialize);
  app.Scenes().LoadScene("Title");
  SuperObject* root = SuperObject::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(PersistentRoot("SuperObject(Clone)"), &root->GetGameObject());

  app.Scenes().LoadScene("Lobby");
  Frames();
  EXPECT_EQ(SuperObject::Instance(), root);
  EXPECT_EQ(app.Scenes().PersistentScene().RootCount(), 1);
}

TEST_F(SuperObjectTest, ManagersAreBuiltOnceUnderTheRootAndAnewAfterTheRootDies) {
  PlainManager* plain = PlainManager::Instance();
  TemplateManager* fromTemplate = TemplateManager::Instance();
  EXPECT_EQ(PlainManager::Instance(), plain);
  EXPECT_EQ(TemplateManager::Instance(), fromTemplate);

  GameObject& root = SuperObject::Instance()->GetGameObject();
  // Without a path: a new empty child named after the class, with only that component.
  EXPECT_EQ(plain->GetGameObject().Parent(), &root);
  EXPECT_EQ(plain->Name(), "PlainManager");
  EXPECT_EQ(plain->GetGameObject().ComponentCount(), 1);
  EXPECT_EQ(plain->GetGameObject().LocalPosition(), engine::Vector3::Zero());
  // With a path: a copy of the template, keeping its local placement.
  EXPECT_EQ(fromTemplate->GetGameObject().Parent(), &root);
  EXPECT_EQ(fromTemplate->FromTemplate, 7);
  EXPECT_EQ(fromTemplate->GetGameObject().LocalPosition(), (engine::Vector3{1, 2, 3}));

  engine::Ref<SuperObject> oldRoot = SuperObject::Instance();
  engine::Ref<PlainManager> oldPlain = plain;
  engine::Destroy(&root);
  Frames();
  EXPECT_FALSE(oldRoot);
  EXPECT_FALSE(oldPlain);

  PlainManager* rebuilt = PlainManager::Instance();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(rebuilt->IsAlive());
  EXPECT_EQ(rebuilt->GetGameObject().Parent(), &SuperObject::Instance()->GetGameObject());
  EXPECT_EQ(app.Scenes().PersistentScene().RootCount(), 1);
}

TEST_F(SuperObjectTest, AManagersAwakeMayReadOtherManagersButNotItself) {
  engine::LogCapture log;
  ReadingManager* reading = ReadingManager::Instance();
  EXPECT_EQ(reading->Other, PlainManager::Instance());
  EXPECT_EQ(reading->Self, nullptr);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"ReadingManager.Instance read while it is being built"});
  EXPECT_EQ(ReadingManager::Instance(), reading);
}

TEST_F(SuperObjectTest, ABrokenOrMissingRootYieldsNoneLeavesNoCopyAndManagersStillGetAHome) {
  struct Case {
    const char* Name;
    bool Registered;
    const char* Logged;
  };
  const Case cases[] = {
      {"template without its component", true, "SuperObject component not found!"},
      {"no template at all", false, "SuperObject template not found: Prefabs/System/SuperObject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    engine::App other{enginetest::ManualConfig()};
    if (c.Registered) other.Resources().AddTemplate(SuperObject::TemplatePath.Path, [](GameObject&) {});
    engine::LogCapture log;
    EXPECT_EQ(SuperObject::Instance(), nullptr);
    EXPECT_EQ(SuperObject::Instance(), nullptr);  // each read tries again
    EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{c.Logged, c.Logged}));
    other.Step(shelltest::kFrame);
    EXPECT_EQ(other.Scenes().PersistentScene().RootCount(), 0);  // no stray copy

    PlainManager* plain = PlainManager::Instance();
    TemplateManager* second = TemplateManager::Instance();  // no template in this App either
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(second, nullptr);
    GameObject* holder = plain->GetGameObject().Parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetScene(), &other.Scenes().PersistentScene());
    EXPECT_EQ(second->GetGameObject().Parent(), holder);
    other.Step(shelltest::kFrame);
    EXPECT_EQ(other.Scenes().PersistentScene().RootCount(), 1);  // the holder alone
  }
}

class Singleton : public SceneInstanceBehaviour<Singleton> {
 public:
  explicit Singleton(shelltest::Journal& journal) : journal(journal) {}

 protected:
  void Awake() override {
    SceneInstanceBehaviour::Awake();
    journal.Add(Instance() == this ? "published" : "not published");
  }

 private:
  shelltest::Journal& journal;
};

TEST_F(SuperObjectTest, TheSceneSingletonCreatedLastWinsAndGoesWithItsScene) {
  Singleton* first = nullptr;
  Singleton* second = nullptr;
  sceneContent = [&](const std::string& scene) {
    if (scene != "Lobby") return;
    first = app.CreateObject("First")->AddComponent<Singleton>(journal);
    second = app.CreateObject("Second")->AddComponent<Singleton>(journal);
  };
  EXPECT_EQ(Singleton::Instance(), nullptr);
  app.Scenes().LoadScene("Lobby");
  EXPECT_EQ(journal.Take(), "published published");
  EXPECT_EQ(Singleton::Instance(), second);

  engine::Destroy(first);
  Frames();
  EXPECT_EQ(Singleton::Instance(), second);

  app.Scenes().LoadScene("Title");
  EXPECT_EQ(Singleton::Instance(), nullptr);
}

}  // namespace
