// The match connection in the client: the offline fallback through the loading scene, an online
// room start through the loading and map scenes into a run, and the way out when the connection
// goes after the room has started.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "client/match/LocalGameStarter.h"
#include "client/match/MatchConnection.h"
#include "client/match/MatchScenes.h"
#include "client/server/ClientStartup.h"
#include "client/server/LanguageManager.h"
#include "client/server/UserData.h"
#include "client/shell/CommonPopup.h"
#include "client/shell/PopupManager.h"
#include "client/shell/SceneBridge.h"
#include "client/shell/TransparentLoading.h"
#include "platform/rooms/LocalHub.h"
#include "platform/services/Analytics.h"
#include "platform/ui/EventSystem.h"
#include "simulation/model/Frame.h"

using namespace Krothals;

namespace {

class MatchConnectionTest : public matchtest::MatchTest {
 protected:
  static constexpr double kStep = 0.05;

  MatchConnectionTest() {
    services::Analytics::SetInstance(&analytics);
    SetUpClient(app);
    SetUpMatch(app);
    RoomsClientFactory::Set([this] { return hub.CreateClient(); });
    app.Scenes().LoadScene("Lobby");
  }
  ~MatchConnectionTest() override {
    simkit::Runner::ShutdownAll();
    CommonPopup::TextLookup = nullptr;
    services::Analytics::SetInstance(nullptr);
  }

  // The hub's clock moves with the App's.
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      hub.Advance(kStep);
      app.Step(kStep);
    }
  }
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kStep + 0.5)); }
  std::string Loaded() {
    std::string names;
    for (engine::Scene* scene : app.Scenes().LoadedScenes()) names += (names.empty() ? "" : " ") + scene->Name();
    return names;
  }
  int Count(std::string_view name) {
    int n = 0;
    for (const auto& e : analytics.Events())
      if (e.Name == name) ++n;
    return n;
  }
  CommonPopup* OpenBox() {
    for (const auto& entry : PopupManager::Instance()->ActivePopups())
      if (auto* box = dynamic_cast<CommonPopup*>(entry.Popup.Get())) return box;
    return nullptr;
  }
  void Join() {
    MatchConnection::Instance()->Join([this](bool ok) { heard.push_back(ok); });
  }

  rooms::LocalHub hub{5};
  services::Analytics analytics;
  std::vector<bool> heard;
};

TEST_F(MatchConnectionTest, StillConnectingAfter25SecondsLeadsThroughLoadingToAnExerciseMatchInGame) {
  rooms::LinkSettings slow;
  slow.ConnectDelay = 120;
  hub.SetDefaultLink(slow);
  SignedInAccount();
  Join();
  EXPECT_EQ(TransparentLoading::Instance()->StatusText()->Value, "Connecting...");
  Seconds(11.5);
  EXPECT_EQ(TransparentLoading::Instance()->StatusText()->Value, "Connecting... (11s)");
  Seconds(13.45);
  EXPECT_EQ(TransparentLoading::Instance()->StatusText()->Value, "Connecting... (24s)");
  EXPECT_FALSE(UserData::IsExcerciseGame);
  Frames(2);
  EXPECT_TRUE(UserData::IsExcerciseGame);
  EXPECT_EQ(MatchConnection::Instance()->RealtimeClient(), nullptr);  // the connecting client is dropped
  EXPECT_EQ(Loaded(), "Loading");
  Seconds(2.2);
  EXPECT_EQ(Loaded(), "Game");
  ASSERT_EQ(simkit::Runner::All().size(), 1u);
  simkit::Runner& runner = *simkit::Runner::Default();
  EXPECT_EQ(runner.Id(), std::string("EXCERCISE_GAME"));
  // The match runs: the connection advances it every frame.
  const int32_t at = runner.Game().VerifiedTick();
  Seconds(1);
  EXPECT_GE(runner.Game().VerifiedTick(), at + 55);
  auto& frame = static_cast<Sim::Frame&>(runner.VerifiedFrame());
  EXPECT_TRUE(frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
  EXPECT_TRUE(heard.empty());  // no callback for the fallback
}

TEST_F(MatchConnectionTest, ARookieRoomStartsThroughLoadingAndTheMapSceneIntoTheRunSendingThePlayerOnce) {
  SignedInAccount();
  UserData::HighestTrophy = 100;
  UserData::IsExcerciseGame = true;  // an earlier exercise game
  Join();
  Frames(3);
  EXPECT_FALSE(UserData::IsExcerciseGame);
  ASSERT_TRUE(MatchConnection::Instance()->CurrentRoom());
  EXPECT_EQ(MatchConnection::Instance()->MaxAICount(), 6);
  EXPECT_EQ(MatchConnection::Instance()->CurrentMaxPlayerCount(), 1);
  const int32_t remain = MatchConnection::Instance()->CurrentRemainTime();
  EXPECT_GE(remain, 10);
  EXPECT_LE(remain, 19);
  for (int i = 0; i < 500 && heard.empty(); ++i) Frames();
  ASSERT_EQ(heard, std::vector<bool>{true});
  EXPECT_EQ(Count("room_player_count"), 1);
  Frames(2);
  EXPECT_EQ(Loaded(), "Loading Map1");
  EXPECT_TRUE(simkit::Runner::All().empty());  // the loading scene stays 2 s first
  Seconds(2.1);
  ASSERT_EQ(simkit::Runner::All().size(), 1u);
  simkit::Runner& runner = *simkit::Runner::Default();
  EXPECT_FALSE(runner.Id());
  EXPECT_EQ(app.Scenes().ActiveScene().Name(), "Map1");
  Frames(2);
  EXPECT_EQ(Loaded(), "Map1");
  Seconds(1);
  auto& frame = static_cast<Sim::Frame&>(runner.VerifiedFrame());
  ASSERT_TRUE(frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0)));
  auto player = Sim::RuntimePlayer::FromByteArray(*frame.PlayerDataOf(simkit::PlayerRef::FromSlot(0))->Bytes);
  ASSERT_TRUE(player);
  EXPECT_EQ(player->Name, std::string("Tester"));
  EXPECT_EQ(player->RobotType, Sim::RobotType::Marine);
  EXPECT_EQ(Count("game_start"), 1);
  EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(MatchConnectionTest, AConnectionLostAfterTheRoomStartedShowsTheErrorOnceAndGoesBackToTheLobby) {
  SignedInAccount();
  UserData::HighestTrophy = 100;
  Join();
  for (int i = 0; i < 500 && heard.empty(); ++i) Frames();
  ASSERT_EQ(heard, std::vector<bool>{true});
  // Lost while loading: the run cannot start.
  hub.Drop(*MatchConnection::Instance()->RealtimeClient());
  Seconds(3);
  EXPECT_TRUE(simkit::Runner::All().empty());
  CommonPopup* box = OpenBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->TitleText->Value, LanguageManager::Instance().Get("TextConnectError"));
  EXPECT_EQ(box->CaptionText->Value, LanguageManager::Instance().Get("TextConnectErrorDesc"));
  EXPECT_EQ(PopupManager::Instance()->ActivePopupCount(), 1);  // once
  ASSERT_TRUE(ui::EventSystem::Of(app).Click(box->ConfirmButton->GetGameObject()));
  SceneBridge::Instance()->IsWaitNextSceneOpen = false;  // no lobby home here to clear it
  Seconds(2);
  EXPECT_EQ(Loaded(), "Lobby");
  EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(MatchConnectionTest, CancelEndsTheJoinQuietlyAndANewJoinReplacesTheClientAndItsRoom) {
  SignedInAccount();
  UserData::HighestTrophy = 400;  // Beginner: a room of up to 3
  Join();
  Frames(3);
  ASSERT_TRUE(MatchConnection::Instance()->CurrentRoom());
  EXPECT_EQ(hub.RoomCount(), 1);
  // A second join leaves the first room: the new client makes a room of its own again.
  Join();
  Frames(4);
  EXPECT_EQ(hub.RoomCount(), 1);
  EXPECT_EQ(MatchConnection::Instance()->CurrentPlayerCount(), 1);
  MatchConnection::Instance()->Cancel();
  EXPECT_EQ(MatchConnection::Instance()->GetConnectState(), MatchConnection::ConnectState::None);
  EXPECT_EQ(MatchConnection::Instance()->GetJoinState(), MatchConnection::JoinState::None);
  Frames(2);
  EXPECT_EQ(MatchConnection::Instance()->CurrentRoom(), nullptr);
  EXPECT_EQ(hub.RoomCount(), 0);
  EXPECT_EQ(TransparentLoading::Instance()->RunningLoadings(), 0);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
