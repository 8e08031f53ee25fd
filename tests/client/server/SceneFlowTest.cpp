// The client's start, the scene flow through the bridge and the loading scene, and the restart.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "ServerTestSupport.h"
#include "client/server/ClientStartup.h"
#include "client/server/LoadingSceneController.h"
#include "client/server/UserData.h"
#include "client/shell/CISceneController.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/InstanceManager.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "client/shell/SuperObject.h"
#include "client/shell/TransparentLoading.h"
#include "platform/engine/Random.h"
#include "platform/engine/Sprite.h"
#include "platform/services/Analytics.h"
#include "platform/services/Facebook.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/MobileServices.h"
#include "platform/ui/EventSystem.h"
#include "tests/platform/engine/EngineTestSupport.h"

using namespace Krothals;

namespace {

class SceneFlowTest : public servertest::ServerTest {
 protected:
  SceneFlowTest() {
    services::GoogleSignIn::SetInstance(&google);
    services::Facebook::SetInstance(&facebook);
    services::MobileServices::SetInstance(&mobile);
    services::Analytics::SetInstance(&analytics);
    UserData::Reset();
    SetUpClient(app);
  }
  ~SceneFlowTest() override {
    UserData::Reset();
    CommonPopup::TextLookup = nullptr;
    services::GoogleSignIn::SetInstance(nullptr);
    services::Facebook::SetInstance(nullptr);
    services::MobileServices::SetInstance(nullptr);
    services::Analytics::SetInstance(nullptr);
  }

  static constexpr double kStep = 0.05;
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) app.Step(kStep);
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }
  // The loaded scenes in load order, joined by spaces.
  std::string Loaded() {
    std::string names;
    for (engine::Scene* scene : app.Scenes().LoadedScenes()) names += (names.empty() ? "" : " ") + scene->Name();
    return names;
  }
  void Start() {
    app.Scenes().LoadScene(kIntroScene);
    Seconds(2.1);
    ASSERT_EQ(Loaded(), "Title");
  }

  services::GoogleSignIn google;
  services::Facebook facebook;
  services::MobileServices mobile;
  services::Analytics analytics;
};

TEST_F(SceneFlowTest, FirstSceneRunsTheHooksThenTheIntroLoadsTheTitle) {
  app.Scenes().LoadScene(kIntroScene);
  // The hooks ran once the first scene was up: the root and its managers exist already.
  EXPECT_TRUE(SuperObject::Instance());
  ASSERT_TRUE(google.Configuration);
  EXPECT_EQ(google.Configuration->WebClientId, "");
  EXPECT_EQ(facebook.Inits, 1);
  EXPECT_EQ(facebook.Activations, 1);  // activation reported once initialized
  EXPECT_EQ(mobile.Initializations, 1);
  EXPECT_TRUE(app.FindObject("CISceneController")->GetComponent<CISceneController>());

  // The platform hiding the game for its own screens stops the game's time.
  ASSERT_TRUE(facebook.SetGameShown(false));
  EXPECT_EQ(app.Time().TimeScale(), 0);
  ASSERT_TRUE(facebook.SetGameShown(true));
  EXPECT_EQ(app.Time().TimeScale(), 1);

  Seconds(1.9);
  EXPECT_EQ(Loaded(), kIntroScene);
  Seconds(0.2);
  EXPECT_EQ(Loaded(), "Title");

  // Hooks run again (as the restart does): an initialized client only reports the activation.
  google.Configuration->WebClientId = "kept";
  app.RunStartupHooks();
  EXPECT_EQ(google.Configuration->WebClientId, "kept");
  EXPECT_EQ(facebook.Inits, 1);
  EXPECT_EQ(facebook.Activations, 2);
  EXPECT_EQ(mobile.Initializations, 2);
}

TEST_F(SceneFlowTest, BridgeWaitsForTheLobbyRefreshOnlyTheFirstTime) {
  Start();
  SceneBridge::ChangeScene("Lobby");
  SceneBridge* bridge = SceneBridge::Instance();
  ASSERT_TRUE(bridge->IsWaitNextSceneOpen);
  Frames(1);
  EXPECT_EQ(Loaded(), "Title SceneBridge");
  Frames(1);
  EXPECT_EQ(Loaded(), "SceneBridge");
  Frames(2);
  EXPECT_EQ(Loaded(), "SceneBridge Lobby");
  Frames(30);  // the bridge stays up until the lobby's first refresh
  EXPECT_EQ(Loaded(), "SceneBridge Lobby");
  bridge->IsWaitNextSceneOpen = false;  // what the lobby home does once its refresh is applied
  Frames(2);
  EXPECT_EQ(Loaded(), "Lobby");
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Lobby");
  EXPECT_EQ(TransparentLoading::Instance()->RunningLoadings(), 0);

  // Back from a match: no wait.
  app.Scenes().LoadScene("Game");
  Frames(1);
  SceneBridge::ChangeScene("Lobby");
  Frames(6);
  EXPECT_EQ(Loaded(), "Lobby");
  EXPECT_FALSE(bridge->IsWaitNextSceneOpen);
}

TEST_F(SceneFlowTest, LoadingSceneShowsOneOfTheTwoTipSets) {
  for (int n = 1; n <= 6; ++n) {
    app.Resources().Add(std::string(LoadingSceneController::kTipSpritePath) + std::to_string(n),
                        std::make_shared<engine::Sprite>(100 + n, 50 + n));
  }
  Start();
  const char* titles[2][3] = {{"Danger zone", "Trains", "Bushes"}, {"Power items", "Heal kits", "Power crown"}};
  for (const int set : {0, 1}) {
    SCOPED_TRACE(set);
    engine::Random::Shared().Script({static_cast<double>(set)});
    app.Scenes().LoadScene("Loading");
    Frames(1);
    auto* controller = app.FindObject("LoadingCanvas")->GetComponent<LoadingSceneController>();
    ASSERT_EQ(controller->TipPanels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const int n = set == 0 ? i + 1 : i + 4;
      const auto& panel = controller->TipPanels[static_cast<size_t>(i)];
      EXPECT_EQ(panel.Title->Value, LanguageManager::Instance().Get("LoadingTip" + std::to_string(n)));
      EXPECT_EQ(panel.Description->Value, LanguageManager::Instance().Get("LoadingTipDesc" + std::to_string(n)));
      EXPECT_EQ(panel.Title->Value, titles[set][i]);
      EXPECT_EQ(panel.Image->Sprite, controller->TipSprites[static_cast<size_t>(n - 1)]);
      EXPECT_EQ(panel.Image->GetGameObject().GetComponent<ui::RectTransform>()->SizeDelta.X, 100.f + n);
    }
    Seconds(3);  // not the exercise game: it stays
    EXPECT_EQ(Loaded(), "Loading");
  }
  EXPECT_TRUE(analytics.Events().empty());
}

TEST_F(SceneFlowTest, ExerciseGameGoesOnToTheGameSceneAfterTwoSeconds) {
  Start();
  UserData::IsExcerciseGame = true;
  app.Scenes().LoadScene("Loading");
  Frames(1);
  ASSERT_FALSE(analytics.Events().empty());
  EXPECT_EQ(analytics.Events().back().Name, "excercise_game_start");
  Seconds(1.9);
  EXPECT_EQ(Loaded(), "Loading");
  Seconds(0.2);
  EXPECT_EQ(Loaded(), "Game");
}

engine::Routine AskAndRecord(std::string* seen) {
  co_await PopupManager::Instance()->ShowCommonPopupAsync({}, "Waiting");
  *seen = "resumed";
}

// How the restart scene is loaded, by name: test names and printed parameters stay the same run
// after run.
struct RestartMode {
  const char* Name;
  engine::LoadSceneMode Mode;
};
void PrintTo(const RestartMode& mode, std::ostream* out) { *out << mode.Name; }

class RestartTest : public SceneFlowTest, public ::testing::WithParamInterface<RestartMode> {};

// "Restart" loaded alone, or on top of the scenes it then clears itself.
TEST_P(RestartTest, RebuildsEverythingResetsTheAccountAndKeepsTheLanguage) {
  // The language chosen in the language popup is stored before the restart.
  GameSettings::Current().Language = engine::SystemLanguage::Korean;
  GameSettings::Current().Save();
  LanguageManager::Instance().SetCurrentLanguageIndex(engine::SystemLanguage::Korean);
  Start();

  // Open popups, a routine waiting on one, a transition waiting for the lobby, a pooled copy
  // taken by a scene object, and account state.
  PopupManager::Instance()->ShowCommonPopup("Old", "Box");
  std::string seen;
  auto* host = app.CreateObject("Waiter")->AddComponent<enginetest::Host>();
  host->StartRoutine(AskAndRecord(&seen));
  SceneBridge::ChangeScene("Lobby");
  Frames(5);
  ASSERT_EQ(Loaded(), "SceneBridge Lobby");
  engine::GameObject* lobbyObject = app.CreateObject("LobbyThing");
  InstanceManager::Instance()->GetFromResources(PopupBlocker::TemplatePath.Path)->SetParent(lobbyObject);
  UserData::IsExcerciseGame = true;
  engine::Ref<SuperObject> oldRoot = SuperObject::Instance();
  engine::Ref<PopupManager> oldPopups = PopupManager::Instance();
  engine::Ref<SceneBridge> oldBridge = SceneBridge::Instance();

  app.Scenes().LoadScene("Restart", GetParam().Mode);
  Frames(4);

  EXPECT_EQ(Loaded(), "Title");
  EXPECT_FALSE(oldRoot);
  EXPECT_FALSE(oldPopups);
  EXPECT_FALSE(oldBridge);
  // Loaded alone, the restart scene took the waiting host with the scenes it replaced; on top,
  // the host went in the second step. Either way nothing of it is left.
  if (GetParam().Mode == engine::LoadSceneMode::Single) {
    EXPECT_EQ(seen, "");
  }
  EXPECT_FALSE(app.FindObject("Waiter"));
  EXPECT_FALSE(app.FindObject("LobbyThing"));
  EXPECT_FALSE(UserData::IsExcerciseGame);
  ASSERT_TRUE(SuperObject::Instance());
  EXPECT_NE(SuperObject::Instance(), oldRoot.Get());
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);
  EXPECT_TRUE(SceneBridge::Instance()->IsWaitNextSceneOpen);
  EXPECT_EQ(facebook.Activations, 2);

  // The title shows in the stored language.
  CommonPopup* box = PopupManager::Instance()->ShowCommonPopup({}, "New");
  EXPECT_EQ(box->ConfirmText->Value, "확인");
  Frames(1);
  EXPECT_TRUE(ui::EventSystem::Of(app).Click(box->ConfirmButton->GetGameObject()));
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RestartTest,
                         ::testing::Values(RestartMode{"Single", engine::LoadSceneMode::Single},
                                           RestartMode{"Additive", engine::LoadSceneMode::Additive}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
