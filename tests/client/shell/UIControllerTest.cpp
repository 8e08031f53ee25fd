#include "client/shell/UIController.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/engine/Log.h"

using namespace Krothals;
using engine::GameObject;
using shelltest::Journal;

namespace {

class JournaledScreen : public ScreenBase {
 public:
  JournaledScreen(Journal& journal, std::string tag, int loadingFrames = 1)
      : journal(journal), tag(std::move(tag)), loadingFrames(loadingFrames) {}
  void OnEnter() override { journal.Add(tag + ".OnEnter"); }
  void OnExit() override { journal.Add(tag + ".OnExit"); }
  engine::Routine OnLoading() override { return Load(journal, tag, loadingFrames); }

  Journal& journal;
  std::string tag;

 protected:
  void OnEnable() override { journal.Add(tag + ".activated"); }
  void OnDisable() override { journal.Add(tag + ".deactivated"); }

 private:
  static engine::Routine Load(Journal& j, std::string tag, int frames) {
    j.Add(tag + ".loading");
    for (int i = 0; i < frames; ++i) co_await engine::WaitNextFrame();
  }
  int loadingFrames;
};

struct LobbyScreen : JournaledScreen {
  explicit LobbyScreen(Journal& j) : JournaledScreen(j, "Lobby") {}
};
struct ShopScreen : JournaledScreen {
  explicit ShopScreen(Journal& j) : JournaledScreen(j, "Shop") {}
};
struct MailScreen : JournaledScreen {
  explicit MailScreen(Journal& j) : JournaledScreen(j, "Mail", 3) {}
};
struct ProfileScreen : JournaledScreen {  // not in the scene
  explicit ProfileScreen(Journal& j) : JournaledScreen(j, "Profile") {}
};

class UIControllerTest : public shelltest::ShellTest {
 protected:
  UIControllerTest() {
    sceneContent = [this](const std::string& scene) {
      if (scene != "Lobby") return;
      GameObject* ui = app.CreateObject("UI");
      controller = ui->AddComponent<UIController>();
      controller->ScreenBases = {AddScreen<LobbyScreen>(ui), AddScreen<ShopScreen>(ui), AddScreen<MailScreen>(ui)};
    };
    app.Scenes().LoadScene("Lobby");
    journal.Take();
  }
  template <class T>
  T* AddScreen(GameObject* ui) {
    GameObject* o = app.CreateObject(TypeName<T>(), ui);
    o->SetActive(false);
    return o->AddComponent<T>(journal);
  }
  template <class T>
  std::function<void(T*)> Callback() {
    return [this](T* screen) { journal.Add("callback " + screen->tag); };
  }
  bool Spinning() const { return TransparentLoading::Instance()->GetGameObject().ActiveSelf(); }

  UIController* controller = nullptr;
};

TEST_F(UIControllerTest, ASwitchExitsTheOldScreenThenActivatesLoadsAndEntersTheNew) {
  controller->SetScreen<LobbyScreen>(Callback<LobbyScreen>());
  EXPECT_EQ(journal.Take(), "Lobby.activated Lobby.loading");
  EXPECT_EQ(Frame(), "Lobby.OnEnter callback Lobby");

  controller->SetScreen<ShopScreen>(Callback<ShopScreen>());
  EXPECT_EQ(journal.Take(), "Lobby.deactivated Lobby.OnExit Shop.activated Shop.loading");
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(TransparentLoading::Instance()->BlockInputs(), 0);
  EXPECT_EQ(Frame(), "Shop.OnEnter callback Shop");
  EXPECT_FALSE(Spinning());

  // The active screen again: the whole sequence runs on it.
  controller->SetScreen<ShopScreen>();
  EXPECT_EQ(journal.Take(), "Shop.deactivated Shop.OnExit Shop.activated Shop.loading");
  EXPECT_EQ(Frame(), "Shop.OnEnter");
}

TEST_F(UIControllerTest, TwoSwitchesInOneFrameInterleaveAndTheLastNamedStays) {
  controller->SetScreen<MailScreen>(Callback<MailScreen>());  // loads for three frames
  controller->SetScreen<ShopScreen>(Callback<ShopScreen>());
  EXPECT_EQ(journal.Take(),
            "Mail.activated Mail.loading Mail.deactivated Mail.OnExit Shop.activated Shop.loading");
  EXPECT_EQ(Frame(), "Shop.OnEnter callback Shop");
  EXPECT_TRUE(Spinning());
  EXPECT_EQ(Frame(), "");
  // The first screen is still entered when its loading ends, though it is no longer shown.
  EXPECT_EQ(Frame(), "Mail.OnEnter callback Mail");
  EXPECT_FALSE(Spinning());
  EXPECT_TRUE(controller->GetScreen<ShopScreen>()->GetGameObject().ActiveSelf());
  EXPECT_FALSE(controller->GetScreen<MailScreen>()->GetGameObject().ActiveSelf());
}

TEST_F(UIControllerTest, GetScreenAndClearFollowTheListOrder) {
  EXPECT_EQ(controller->GetScreen<ScreenBase>(), controller->GetScreen<LobbyScreen>());
  EXPECT_EQ(controller->GetScreen<ProfileScreen>(), nullptr);

  controller->GetScreen<ShopScreen>()->GetGameObject().SetActive(true);
  journal.Take();
  controller->Clear(true);
  EXPECT_EQ(journal.Take(), "Shop.deactivated Shop.OnExit");
  controller->Clear();
  EXPECT_EQ(journal.Take(), "Lobby.OnExit Shop.OnExit Mail.OnExit");
}

TEST_F(UIControllerTest, ASwitchToAScreenTheSceneLacksIsLoggedAndEndsTheSwitch) {
  engine::LogCapture log;
  controller->SetScreen<ProfileScreen>(Callback<ProfileScreen>());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{"UIController has no screen ProfileScreen"});
  EXPECT_FALSE(Spinning());
  EXPECT_EQ(Frame(), "");
}

TEST_F(UIControllerTest, ASwitchWhoseSceneIsUnloadedStopsWithoutEnteringAnything) {
  controller->SetScreen<MailScreen>(Callback<MailScreen>());
  journal.Take();
  app.Scenes().LoadScene("Title");  // outside a frame: at once
  EXPECT_EQ(journal.Take(), "Mail.deactivated");
  EXPECT_EQ(UIController::Instance(), nullptr);
  Frames(4);
  EXPECT_EQ(journal.Take(), "");
  EXPECT_FALSE(Spinning());
}

}  // namespace
